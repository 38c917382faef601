#include "design/Organic.h"
#include "network/APIClient.h"
#include "network/NetworkPictureSource.h"
#include "network/Session.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "shell/ShellStore.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The user's settings live under the bundle identifier "local.qovi.orvane".
    QApplication::setOrganizationName(QStringLiteral("local.qovi"));
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    // One light appearance whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Organic::applicationPalette());

    // The two objects that live as long as the application, shared by both windows.
    Session session;
    ShellStore shell;
    // Every picture of every control comes through this one source and its cache.
    NetworkPictureSource pictures(APIClient::shared().network());
    PictureSource::install(&pictures);

    MainWindow window(session, shell);
    SettingsWindow settings(session, shell);
    QObject::connect(&window, &MainWindow::settingsRequested, &settings, [&settings] {
        settings.show();
        settings.raise();
        settings.activateWindow();
    });
    window.show();
    return QApplication::exec();
}

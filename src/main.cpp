#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "design/Organic.h"
#include "network/Session.h"
#include "shell/AreaScreens.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"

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

    // The two objects that live as long as the application, shared by both windows, and the
    // table of the screens every area registers.
    Session session;
    ShellStore shell;
    ScreenRegistry screens;
    registerAreaScreens(screens);

    MainWindow window(session, shell, screens);
    SettingsWindow settings(session, shell);
    QObject::connect(&window, &MainWindow::settingsRequested, &settings, [&settings] {
        settings.show();
        settings.raise();
        settings.activateWindow();
    });
    window.show();
    return QApplication::exec();
}

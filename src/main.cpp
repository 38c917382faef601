#include "design/Organic.h"
#include "network/APIConfig.h"
#include "network/Session.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "shell/ShellStore.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

#include <cstdio>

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

    // A build that would send the tokens in the clear stops here, before any request.
    if (const auto refusal = APIConfig::baseUrlRefusal()) {
        std::fprintf(stderr, "orvane: %s\n", qUtf8Printable(*refusal));
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"),
                              QStringLiteral("Orvane 无法启动：这个版本的服务地址不能使用。\n\n") + *refusal);
        return 1;
    }

    // The two objects that live as long as the application, shared by both windows.
    Session session;
    ShellStore shell;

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

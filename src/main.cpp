#include "app/LeaveGuard.h"
#include "app/NetworkPictureSource.h"
#include "app/PendingWork.h"
#include "app/QtTranslations.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "app/SingleInstance.h"
#include "design/DrawingIcon.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicStyle.h"
#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/Session.h"
#include "shell/AreaScreens.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

// The widgets draw in software, and so does the notebook editor's web engine (loaded with the
// first notebook). Without this, anything that makes an OpenGL context (the web engine does at
// its start) maps the whole software OpenGL stack (some 55 MiB). A desktop that asks for an
// integration of its own keeps it.
void drawWithoutOpenGL()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

} // namespace

int main(int argc, char *argv[])
{
    drawWithoutOpenGL();
    prepareAreasBeforeApplication();
    QApplication app(argc, argv);
    // The user's settings live under the bundle identifier "local.qovi.orvane".
    QApplication::setOrganizationName(QStringLiteral("local.qovi"));
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    // The desktop entry and the icon are installed under the application id.
    QGuiApplication::setDesktopFileName(QStringLiteral("local.qovi.orvane"));
    QApplication::setWindowIcon(DrawingIcon::fromFile(QStringLiteral(":/local.qovi.orvane.svg")));
    QtTranslations::install();

    // Before the session reads the tokens: a second copy would spend the same refresh token.
    SingleInstance instance(SingleInstance::userDirectory());
    if (!instance.claim())
        return 0;

    // One light appearance whatever the desktop's theme.
    QApplication::setStyle(new OrganicStyle);
    QApplication::setPalette(Organic::applicationPalette());
    QApplication::setFont(OrganicFont::applicationFont());

    // A build that would send the tokens in the clear stops here, before any request.
    if (const auto refusal = APIConfig::baseUrlRefusal()) {
        std::fprintf(stderr, "orvane: %s\n", qUtf8Printable(*refusal));
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"),
                              QStringLiteral("Orvane 无法启动：这个版本的服务地址不能使用。\n\n") + *refusal);
        return 1;
    }

    // The two objects that live as long as the application, shared by both windows (the shell
    // store also holds the toasts), and the table of the screens every area registers.
    Session session;
    ShellStore shell;
    ScreenRegistry screens;
    registerAreaScreens(screens);
    // Every picture of every control comes through this one source and its cache.
    NetworkPictureSource pictures(APIClient::shared().network());
    PictureSource::install(&pictures);

    MainWindow window(session, shell, screens);
    // Built when first asked for: a window never opened costs no memory and loads nothing.
    std::unique_ptr<SettingsWindow> settings;
    QObject::connect(&window, &MainWindow::settingsRequested, &window, [&] {
        if (!settings)
            settings = std::make_unique<SettingsWindow>(session, shell, screens);
        settings->show();
        settings->raise();
        settings->activateWindow();
    });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    const int result = QApplication::exec();
    // Quitting ends the event loop at once; a notebook save under way, or one the closing editor
    // just started, still reaches the service, for as long as that save may take, and says so.
    if (PendingWork::instance().count() > 0) {
        QProgressDialog *saying = LeaveGuard::showSavingNotice(nullptr);
        PendingWork::instance().finish(PendingWork::quitCap);
        delete saying; // no event loop is left to delete it on close
    }
    // Pictures may still be decoding on the pool; its threads end before the process does.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

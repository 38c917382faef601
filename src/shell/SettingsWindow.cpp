#include "shell/SettingsWindow.h"

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "design/Organic.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ToastOverlay.h"

#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("设置"));
    // The main window is the application: closing it ends the application even while this
    // window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(620, 640);
    resize(640, 760);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Organic::bg);
    setPalette(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *screen = screens.buildSettingsScreen({session, shell});
    if (!screen)
        screen = new PlaceholderScreen(QStringLiteral("设置"), QStringLiteral("账户、方案与额度会显示在这里。"));
    layout->addWidget(screen);
    m_toast = new ToastOverlay(shell.toasts(), this, [this] { return active() == this; });
    // Without a window manager's title bar (and as a habit on any desktop) the keyboard closes a
    // preferences window: Ctrl+W as for any window, Escape as for a dialog.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

ToastView *SettingsWindow::toast() const
{
    return m_toast->view();
}

SettingsWindow *SettingsWindow::active()
{
    for (QWidget *window = QApplication::activeWindow(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (auto *settings = qobject_cast<SettingsWindow *>(window))
            return settings;
    }
    return nullptr;
}

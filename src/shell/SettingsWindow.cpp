#include "shell/SettingsWindow.h"

#include "design/Organic.h"
#include "shell/PlaceholderScreen.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(Session &, ShellStore &, QWidget *parent) : QWidget(parent, Qt::Window)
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
    layout->addWidget(new PlaceholderScreen(QStringLiteral("设置"), QStringLiteral("账户、方案与额度会显示在这里。")));
}

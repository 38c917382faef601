#include "shell/MainWindow.h"

#include "app/LeaveGuard.h"
#include "app/PendingWork.h"
#include "app/ShellStore.h"
#include "network/Session.h"
#include "shell/RootView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

MainWindow::MainWindow(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_shell(shell)
{
    resize(1440, 900);
    setWindowTitle(QStringLiteral("Orvane"));
    m_root = new RootView(session, shell, screens);
    // The least room the screens are laid out for is the content's, below the menu bar: the
    // window's own minimum follows from it.
    m_root->setMinimumSize(1180, 720);
    setCentralWidget(m_root);

    QMenu *app = menuBar()->addMenu(QStringLiteral("Orvane"));
    QAction *settings = app->addAction(QStringLiteral("设置…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    app->addSeparator();
    m_quitAction = app->addAction(QStringLiteral("退出 Orvane"));
    // Ctrl+Q whatever the desktop's key scheme (not every one binds QKeySequence::Quit), from the
    // settings window too; it takes every window with it.
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
    // Notebook edits still unsaved are sent first; those the service will not take are asked about.
    connect(m_quitAction, &QAction::triggered, this, [this] {
        LeaveGuard::confirmThen(this, [self = QPointer<MainWindow>(this)] {
            if (self)
                self->m_leaving = true;
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    });

    // The menu's order differs from the sidebar's: messages come sixth.
    QMenu *study = menuBar()->addMenu(QStringLiteral("学习"));
    const AppDestination order[] = {AppDestination::Home,      AppDestination::Courses,   AppDestination::Review,
                                    AppDestination::Deadlines, AppDestination::Community, AppDestination::Messages,
                                    AppDestination::Bookmarks, AppDestination::Resources, AppDestination::Notebooks};
    int digit = 1;
    for (const auto destination : order) {
        QAction *action = study->addAction(Destinations::title(destination));
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(digit++)));
        connect(action, &QAction::triggered, this, [this, destination] { m_shell.select(destination); });
        m_studyActions << action;
    }
    study->addSeparator();
    QAction *notifications = study->addAction(QStringLiteral("通知"));
    notifications->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    connect(notifications, &QAction::triggered, this, [this] { m_shell.showSheet(AppSheet::Notifications); });
    QAction *moodle = study->addAction(QStringLiteral("Moodle 连接设置…"));
    moodle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma));
    connect(moodle, &QAction::triggered, this, [this] { m_shell.showSheet(AppSheet::MoodleSettings); });
    QAction *sync = study->addAction(QStringLiteral("同步 Moodle"));
    sync->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    connect(sync, &QAction::triggered, this, [this] { m_shell.syncMoodle(m_session); });
    m_readyOnly = {notifications, moodle, sync};
    m_studyActions << m_readyOnly;
    // Shortcuts work wherever focus is in the window, menu bar shown or not.
    for (QAction *action : std::as_const(m_studyActions))
        addAction(action);

    connect(&m_session, &Session::phaseChanged, this, &MainWindow::updateEnabled);
    updateEnabled();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const PendingWork &work = PendingWork::instance();
    if (m_leaving || (work.count() == 0 && !work.hasUnsaved())) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    LeaveGuard::confirmThen(this, [self = QPointer<MainWindow>(this)] {
        if (!self)
            return;
        self->m_leaving = true;
        self->close();
    });
}

void MainWindow::updateEnabled()
{
    const bool ready = m_session.phase() == Session::Phase::ready();
    for (QAction *action : std::as_const(m_readyOnly))
        action->setEnabled(ready);
}

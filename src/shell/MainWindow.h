#pragma once

#include <QMainWindow>

class QAction;
class RootView;
class ScreenRegistry;
class Session;
class ShellStore;

// The main window: the root view and the command menu "学习".
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent = nullptr);

    RootView *rootView() const { return m_root; }
    // The items of "学习", top to bottom, without the divider.
    QList<QAction *> studyActions() const { return m_studyActions; }
    // "退出 Orvane" (Ctrl+Q): closes every window and ends the application.
    QAction *quitAction() const { return m_quitAction; }

Q_SIGNALS:
    void settingsRequested();

protected:
    // Closing the window with notebook edits the service has not taken asks first, as quitting does.
    void closeEvent(QCloseEvent *event) override;

private:
    void updateEnabled();

    Session &m_session;
    ShellStore &m_shell;
    RootView *m_root;
    QList<QAction *> m_studyActions;
    QList<QAction *> m_readyOnly;
    QAction *m_quitAction;
    bool m_leaving = false; // the student has been asked, or there was nothing to ask
};

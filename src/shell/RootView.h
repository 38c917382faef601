#pragma once

#include <QWidget>

class MainSplitView;
class QStackedLayout;
class ScreenRegistry;
class Session;
class ShellStore;
class ToastOverlay;
class ToastView;

// The main window's content: the one screen of the session's phase, with the toast over it. The
// sign-in and the onboarding come from whichever area registered them; the session's notices
// become the application's toasts here.
class RootView : public QWidget
{
    Q_OBJECT

public:
    RootView(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent = nullptr);

    QWidget *phaseScreen() const { return m_screen; }
    MainSplitView *splitView() const;
    ToastView *toast() const;

    // Runs start-up when the window first shows: bootstrap while launching, else refresh the user.
    void start();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPhase();

    Session &m_session;
    ShellStore &m_shell;
    const ScreenRegistry &m_screens;
    QStackedLayout *m_layout;
    QWidget *m_screen = nullptr;
    ToastOverlay *m_toast;
    bool m_started = false;
    int m_shownKind = -1;
};

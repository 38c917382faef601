#pragma once

#include <QWidget>

class ScreenRegistry;
class Session;
class ShellStore;
class ToastOverlay;
class ToastView;

// The separate settings window. It shows the settings screen an area registered (a placeholder
// until one does) and shares the application's one session and shell store. A toast shows here
// while the student is looking at this window.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent = nullptr);

    ToastView *toast() const;

    // The settings window the student is looking at: the active window, or the one whose dialog
    // is active. None while another window (or no window of the application) is active.
    static SettingsWindow *active();

private:
    ToastOverlay *m_toast;
};

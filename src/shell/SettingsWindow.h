#pragma once

#include <QWidget>

class Session;
class ShellStore;

// The separate settings window. Its screen is a placeholder until the settings screen is built;
// it already shares the application's one session and shell store.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(Session &session, ShellStore &shell, QWidget *parent = nullptr);
};

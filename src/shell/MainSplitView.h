#pragma once

#include "app/AppDestination.h"
#include "app/AppSheet.h"

#include <QWidget>

#include <optional>
#include <vector>

class QDialog;
class QStackedWidget;
class ScreenRegistry;
class Session;
class ShellStore;
class SidebarView;

// The signed-in window: the sidebar beside one navigation stack whose root screen follows the
// selected destination and whose pushed screens follow the shell store's path. The shell store's
// sheet opens as a window-modal dialog around the content its area registered. Every screen and
// sheet comes from the areas' registrations; what no area registered shows a placeholder.
class MainSplitView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 258;

    MainSplitView(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent = nullptr);

    SidebarView *sidebar() const { return m_sidebar; }
    // The screen on top of the navigation stack.
    QWidget *currentScreen() const;
    int stackDepth() const;
    QDialog *openSheet() const;

private:
    void rebuildStack();
    QWidget *rootScreen();
    QWidget *routeScreen(std::size_t index);
    // Shows the shell store's sheet: closes the one open if it is another, opens the wanted one.
    void presentSheet();

    Session &m_session;
    ShellStore &m_shell;
    const ScreenRegistry &m_screens;
    SidebarView *m_sidebar;
    QStackedWidget *m_stack;
    // What the stack is built for: a new destination or thread request builds it anew.
    int m_builtDestination = -1;
    bool m_leaving = false; // a sign-out has started
    std::optional<int> m_builtThreadSerial;
    // The route each pushed screen was built for, bottom first.
    std::vector<DetailRoute> m_builtPath;
    QDialog *m_sheet = nullptr;
    AppSheet m_sheetKind = AppSheet::MoodleSettings; // what m_sheet shows, while there is one
};

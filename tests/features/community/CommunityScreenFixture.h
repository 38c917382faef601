/*
 * Builds a complete split window for the community screens: it signs the session in as a fixed
 * user, registers the feed, the bookmarks and the post detail so every view they create shares the
 * fixture's own ManualSleepClock, and only then constructs the MainSplitView over the session,
 * shell and registry. Tests call open() to pick a destination and show the window, then use
 * screen<T>() to reach the view on show. confirmation() finds any visible message box. Members
 * initialise in declaration order, so shell exists before toasts reads from it.
 */
#pragma once

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/ManualSleepClock.h"
#include "common/ToastLog.h"
#include "features/community/CommunityView.h"
#include "features/community/PostDetailView.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

// The main window's split view with the community's screens on a clock of the test's own,
// signed in as the seeded student.
struct CommunityWindow
{
    static inline const QString ownId = QStringLiteral("u_linzhixia");

    // toasts is built from shell's log; this works only because shell is declared above toasts.
    CommunityWindow()
        : toasts(shell.toasts())
    {
        OrvaneUser user;
        user.id = ownId;
        user.name = QStringLiteral("林芷夏");
        user.initials = QStringLiteral("林");
        session.setUser(user);
        // The factories capture this so that each view gets the fixture's clock, while session and
        // shell come from the context the registry passes.
        screens.addRoot(AppDestination::Community, [this](const ScreenContext &context) {
            return new CommunityView(CommunityMode::Recommended, context.session, context.shell, clock);
        });
        screens.addRoot(AppDestination::Bookmarks, [this](const ScreenContext &context) {
            return new CommunityView(CommunityMode::Bookmarks, context.session, context.shell, clock);
        });
        screens.addRoute(DetailRoute::Kind::Post, [this](const ScreenContext &context, const DetailRoute &route) {
            return new PostDetailView(std::get<DetailRoute::Post>(route.value).id, context.session, context.shell,
                                      clock);
        });
        // The split view is created after every root and route is registered, so it sees the
        // complete registry.
        split = std::make_unique<MainSplitView>(session, shell, screens);
        split->resize(1360, 900);
    }

    void open(AppDestination destination)
    {
        shell.select(destination);
        split->show();
        split->activateWindow();
    }

    // Yields null when no screen is current or the current one is not a T.
    template<class T> T *screen() const { return qobject_cast<T *>(split->currentScreen()); }

    // The confirmation on show over the window, if any.
    static QMessageBox *confirmation()
    {
        // Top-level widgets are searched first; the second pass also finds a box that is parented
        // inside another window.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    ManualSleepClock clock;
    Session session;
    ShellStore shell;
    ToastLog toasts;
    ScreenRegistry screens;
    std::unique_ptr<MainSplitView> split;
};

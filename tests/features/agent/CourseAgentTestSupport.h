#pragma once

#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ToastLog.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentStore.h"
#include "network/APIClient.h"
#include "network/Session.h"

#include <QTest>

#include <memory>

// A service answer as it is on the wire, read with the client's token.
inline Json fetched(const QString &path)
{
    Endpoint endpoint;
    endpoint.path = path;
    return parseJson(await(APIClient::shared().data(endpoint)));
}

// The text of a service failure without a code of its own.
inline QString serverText(int status)
{
    return QStringLiteral("服务端返回了错误（%1）。").arg(status);
}

// One workspace pane against the local study service, with everything it reports recorded: its
// toasts and how often it told its owner that the job's state changed.
struct AgentPane
{
    Session session;
    ShellStore shell;
    ToastLog toasts{shell.toasts()};
    ManualSleepClock clock; // pauses last until the test moves it
    int changes = 0;
    std::unique_ptr<CourseAgentConversation> pane;

    explicit AgentPane(const QString &logicalId)
    {
        pane = std::make_unique<CourseAgentConversation>(
            logicalId, std::nullopt, [this] { ++changes; }, shell, clock);
        pane->resize(1000, 800);
    }

    CourseAgentStore &store() const { return pane->store(); }

    // Shown, with its first load ended either way.
    bool shown()
    {
        pane->show();
        return QTest::qWaitFor(
            [this] { return !store().isLoading() && pane->view() != CourseAgentConversation::View::Loading; }, 15000);
    }

    bool showsSection(const char *name) const
    {
        QWidget *part = pane->section(QString::fromLatin1(name));
        return part && part->isVisibleTo(pane.get());
    }
};

// The seeded running job's event stream.
inline const std::string runningEvents = "/api/v1/agent-jobs/job_pharm_ch5/events";

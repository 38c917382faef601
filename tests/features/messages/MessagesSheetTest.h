#pragma once

#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyServiceTest.h"
#include "network/Session.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

// What the Messages screen's tests and its two sheets' tests share: a signed-in session, a
// fresh shell and a manual clock for each test, motion off, and whatever a test left to delete
// deleted before the shell and session go.
class MessagesSheetTest : public SignedInServiceTest
{
protected:
    std::unique_ptr<Session> session;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ManualSleepClock> sleepClock;

    void setUpCase() override { ReduceMotion::setOn(true); }

    void setUpTest() override
    {
        sleepClock = std::make_unique<ManualSleepClock>();
        session = std::make_unique<Session>();
        shell = std::make_unique<ShellStore>();
        await(session->bootstrap());
        service->clearLog();
    }

    void tearDownTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        session.reset();
    }
};

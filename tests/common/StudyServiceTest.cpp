/*
 * Drives each case's lifecycle: the service starts once, and before each test the subclass's
 * startTest runs, then setUpTest. tearDownCase runs while the service still exists.
 */
#include "common/StudyServiceTest.h"

#include "network/TokenStore.h"
#include "support/AppBus.h"

#include <QTest>

void StudyServiceTest::initTestCase()
{
    service = std::make_unique<StudyService>();
    QVERIFY2(service->isRunning(), "the local study service did not start");
    setUpCase();
}

void StudyServiceTest::init()
{
    startTest();
    setUpTest();
}

void StudyServiceTest::cleanup()
{
    tearDownTest();
}

void StudyServiceTest::cleanupTestCase()
{
    tearDownCase();
    service.reset();
}

void SignedInServiceTest::startTest()
{
    // What the last test kept for its account (a dashboard, drafts) goes with it.
    Q_EMIT AppBus::instance().signedOut();
    service->resetSignedIn();
}

void SignedOutServiceTest::startTest()
{
    Q_EMIT AppBus::instance().signedOut();
    service->reset();
    // A fresh empty keyring after the reset, so no token from the previous test survives.
    TokenStore::setBackend(makeMemoryTokenBackend());
}

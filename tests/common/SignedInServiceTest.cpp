/*
 * Starts the service once per case, resets it signed in before each test, and stops it afterwards.
 */
#include "common/SignedInServiceTest.h"

#include <QTest>

void SignedInServiceTest::initTestCase()
{
    service = std::make_unique<StudyService>();
    QVERIFY(service->isRunning());
}

void SignedInServiceTest::init()
{
    service->resetSignedIn();
}

void SignedInServiceTest::cleanupTestCase()
{
    service.reset();
}

#include "common/StudyServiceTest.h"

#include "network/TokenStore.h"

#include <QTest>

void StudyServiceTest::initTestCase()
{
    service = std::make_unique<StudyService>();
    QVERIFY2(service->isRunning(), "the local study service did not start");
}

void StudyServiceTest::cleanupTestCase()
{
    service.reset();
}

void SignedInServiceTest::init()
{
    service->resetSignedIn();
}

void SignedOutServiceTest::init()
{
    service->reset();
    TokenStore::setBackend(makeMemoryTokenBackend());
}

#include "common/StudyServiceTest.h"

#include "network/TokenStore.h"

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
    service->resetSignedIn();
}

void SignedOutServiceTest::startTest()
{
    service->reset();
    TokenStore::setBackend(makeMemoryTokenBackend());
}

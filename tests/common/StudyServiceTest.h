#pragma once

#include "common/StudyService.h"

#include <QObject>

#include <memory>

// A test case against the local study service, which starts once for the whole case. Test classes
// derive from SignedInServiceTest or SignedOutServiceTest in place of QObject and use `service`.
//
// A case that needs more around each test overrides the hooks below, never the slots
// initTestCase, init, cleanup or cleanupTestCase (a slot of the same name would hide the
// fixture's own, and the service would not start).
class StudyServiceTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<StudyService> service;

    // After the service has started; before it stops.
    virtual void setUpCase() {}
    virtual void tearDownCase() {}
    // After the fixture's own start of each test (the seed, the keyring); after each test.
    virtual void setUpTest() {}
    virtual void tearDownTest() {}

    // The fixture's own start of each test.
    virtual void startTest() = 0;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
};

// Every test begins from the seed with the seeded student signed in and an empty request log.
class SignedInServiceTest : public StudyServiceTest
{
    Q_OBJECT

protected:
    void startTest() override;
};

// Every test begins from the seed with an empty in-memory keyring: nobody is signed in.
class SignedOutServiceTest : public StudyServiceTest
{
    Q_OBJECT

protected:
    void startTest() override;
};

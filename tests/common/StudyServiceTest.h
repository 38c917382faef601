#pragma once

#include "common/StudyService.h"

#include <QObject>

#include <memory>

// A test case against the local study service, which starts once for the whole case. Test classes
// derive from SignedInServiceTest or SignedOutServiceTest in place of QObject and use `service`.
class StudyServiceTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<StudyService> service;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
};

// Every test begins from the seed with the seeded student signed in and an empty request log.
class SignedInServiceTest : public StudyServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void init();
};

// Every test begins from the seed with an empty in-memory keyring: nobody is signed in.
class SignedOutServiceTest : public StudyServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void init();
};

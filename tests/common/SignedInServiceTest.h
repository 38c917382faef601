#pragma once

#include "common/StudyService.h"

#include <QObject>

#include <memory>

// A test case against the local study service: the service starts once for the whole case, and
// every test begins from the seed with the seeded student signed in and an empty request log.
// Test classes derive from it in place of QObject and use `service`.
class SignedInServiceTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<StudyService> service;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
};

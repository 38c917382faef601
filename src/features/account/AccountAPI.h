#pragma once

#include "model/AccountRecords.h"
#include "model/MoodleRecords.h"
#include "network/APIClient.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The calls of signing in, linking Moodle and naming oneself, which only this area makes.
// Sign-in routes carry no bearer and never answer a 401 with a refresh.
namespace AccountAPI {

namespace Endpoints {

Endpoint sendCode(const QString &email);
Endpoint verifyCode(const QString &email, const QString &code);
Endpoint testMoodle(const QString &username, const QString &password);
Endpoint connectMoodle(const OrvaneAPI::MoodleConnectBody &body);
Endpoint updateIdentity(const QString &name, const std::optional<QString> &avatarObjectId, bool markComplete);
Endpoint moodleConnection();
Endpoint moodleCourses();
Endpoint refreshMoodleCourses();
Endpoint disconnectMoodle();
Endpoint updateMoodleSelection(const std::vector<QString> &courseIds);
Endpoint updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused);
Endpoint billingSummary();

} // namespace Endpoints

QCoro::Task<SendCodeResponse> sendCode(QString email);
QCoro::Task<AuthTokens> verifyCode(QString email, QString code);
// The password goes as typed, blanks and all; logging in to Moodle takes the long timeout.
QCoro::Task<MoodleTestResult> testMoodle(QString username, QString password);
QCoro::Task<MoodleConnection> connectMoodle(OrvaneAPI::MoodleConnectBody body);
// No avatar id keeps the current picture.
QCoro::Task<OrvaneUser> updateIdentity(QString name, std::optional<QString> avatarObjectId, bool markComplete);
// The Moodle link as the settings sheet reads and ends it. Reading the catalogue again logs in to
// Moodle, so it takes the long timeout.
QCoro::Task<MoodleConnection> moodleConnection();
QCoro::Task<std::vector<MoodleCourse>> moodleCourses();
QCoro::Task<MoodleCourseCatalog> refreshMoodleCourses();
QCoro::Task<EmptyResponse> disconnectMoodle();
// The courses to read, in the order given, and how often to read them; absent fields stay as they are.
QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds);
QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused);
// The plan, credits and grants the settings window shows.
QCoro::Task<BillingSummary> billingSummary();

} // namespace AccountAPI

#pragma once

#include <QString>

#include <exception>

// The sentence a user reads for a failed Moodle operation.
namespace MoodleCopy {

QString message(const std::exception &error, const QString &fallback);
QString message(const std::exception_ptr &error, const QString &fallback);
// True only for the failure that asks the student to accept a new Moodle site agreement.
bool needsPolicyLink(const std::exception_ptr &error);

} // namespace MoodleCopy

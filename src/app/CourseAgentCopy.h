#pragma once

#include "design/Tag.h"

#include <QString>

#include <optional>

// The texts of course-generation jobs: a job's status label and tag tone, the label of each
// generation stage, and the retry card of a stopped or failed run. Machine keys are compared
// exactly; an unknown one takes its documented default. Never an empty text.
namespace CourseAgentCopy {

struct RetryCopy
{
    QString title;
    QString detail;
    QString button;
    friend bool operator==(const RetryCopy &, const RetryCopy &) = default;
};

QString statusLabel(const std::optional<QString> &state, bool published);
Tag::Tone statusTone(const std::optional<QString> &state, bool published);
QString stageLabel(const QString &stage);
RetryCopy retryCopy(const QString &state, bool standard, const std::optional<QString> &errorCode);

} // namespace CourseAgentCopy

#pragma once

#include "model/AgentRecords.h"
#include "model/JSONValue.h"
#include "model/LessonRecords.h"

#include <QString>

#include <optional>

// The short lines the generation workspace shows for a job's events and artifacts. Pure: each
// reads only the record it is given, so views may call them once per row on every render.
namespace CourseAgentSummaries {

// A scalar written as text: a text as it is, an integer in decimal digits, a floating-point
// number in its shortest text that reads back the same (an integral one keeps ".0"). Booleans,
// lists, objects and null have no text. Event titles, detail lines and artifact lines all use it,
// so the same value never reads two ways on one screen.
std::optional<QString> scalarText(const JSONValue &value);

// The run record's row title: the stage's label when the data name a stage, else by event type.
QString eventTitle(const AgentEvent &event);
// The name of the symbol drawn before a run record row.
QString eventSymbol(const AgentEvent &event);

// The artifact list's one-line summary.
QString artifactSummary(const AgentArtifact &artifact);
// How an artifact was checked before it reached the student.
QString auditNote(const AgentArtifact &artifact);
// The lesson a draft artifact carries under "content"; none when it holds no readable lesson.
std::optional<LessonContent> decodedDraft(const AgentArtifact &artifact);

} // namespace CourseAgentSummaries

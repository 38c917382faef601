#pragma once

#include "StudyState.h"

#include <string>
#include <vector>

namespace studyservice::agentrun {

// The pipeline every generation job goes through, in order.
const std::vector<std::string> &stageNames();

// Milliseconds on the service's monotonic clock: the time runs are scheduled on.
long long clockMilliseconds();

// One step of a run: the event its stream sends (type and data) and "_effect", what the step does to
// the job once it is due. An effect may hold "state", "current_stage", "progress" and
// "approval_state" (set on the job), "stage" {name, state, output?} (one of the job's stages),
// "artifact" (added to the job's artifacts, or replacing the one with its id) and "thread_state"
// (set on the threads whose latest job this is).
Json step(const std::string &eventType, Json data, Json effect = Json::object());

// What a new lesson draft is written from.
struct DraftText
{
    std::string lessonTitle;
    std::string summary;
    std::vector<std::string> objectives;
    std::vector<std::string> figureAlts; // three: a courseware page, a diagram, a summary figure
    std::string pageHeading, pageBody, pagePages;
    std::string unitHeading, unitBody, unitPages;
    std::vector<std::string> unitBlocks; // two: the first shows figure 1, the second refers to the page
    std::string plainHeading, plainBody, plainPages;
    std::string backMatter;                                  // a folded page without heading
    std::vector<std::pair<std::string, std::string>> points; // knowledge points: title, explanation
};

// The draft a run writes for a courseware unit that has no text of its own.
DraftText draftTextFor(const std::string &unitTitle);

// The "lesson_draft" artifact of `jobId`: a lesson whose figures are files of the object store
// (created here), laid out as generated lessons are.
Json lessonDraftArtifact(StudyState &state, const std::string &jobId, const DraftText &text,
                         const std::string &updatedAt);
Json knowledgeOutlineArtifact(const std::string &jobId, const DraftText &text, const std::string &updatedAt);
Json visualAuditArtifact(const std::string &jobId, int approvedPages, const std::string &updatedAt);

// The steps from the start of stage `from` up to the approval request. Artifacts in `artifacts` are
// announced after the stage that makes them: the outline after "parse", the audit after
// "visual_audit", the draft after "lesson_write"; the others are left out.
Json pipelineRun(const std::string &from, const Json &artifacts, bool withProgressEvents = false);

// Applies the steps of every job whose stream has made them due, in order, while the job still
// runs; a run that played its last step without settling the job ends in its "_end_state".
// Callers hold the state's mutex; every route that shows a job calls this first.
void advance(StudyState &state);

// Due times for the steps of `job` from its next unplayed step on: `offsets` (milliseconds after
// `origin`), one per step.
void schedule(Json &job, long long origin, const std::vector<long long> &offsets);

// The job's run starts over with `run`; nothing of it is due until a stream plays it.
void restart(Json &job, Json run);

// The first step that has not taken effect yet.
std::size_t nextStep(const Json &job);

} // namespace studyservice::agentrun

/*
 * Serves the signed-in routes for courses, lessons, quizzes, daily review and the lesson assistant
 * over the shared StudyState, and every handler takes the state mutex before it reads or changes
 * the JSON collections. courseJson and lessonJson shape stored records through publicJson. They
 * add the viewer's quiz attempts, lesson and pending-courseware counts and the next open deadline,
 * and other route classes call them under the same lock. Generation status rolls up a course's
 * coursewares and agent jobs, and for flagged courses it promotes one draft lesson after the
 * answer is built. Quiz and review attempts grade against a stored `_answer` index and record the
 * result per user. The assistant stream appends the question and answer to a conversation and
 * returns the reply as paced server-sent events.
 */
#include "CourseRoutes.h"

#include "AgentRun.h"

#include <algorithm>

namespace studyservice {

namespace {

using namespace std::chrono_literals;

// The current time as text via isoTimestamp, to the second unless milliseconds are asked for, as
// the assistant stream does for its message stamps.
std::string now(bool milliseconds = false)
{
    return isoTimestamp(std::chrono::system_clock::now(), milliseconds);
}

// A linear scan of the lesson's quiz array, which must exist. The pointer aims into the lesson, so
// it is only good while the lesson stays unchanged and the mutex is held; nullptr means no item
// has that id.
const Json *findQuizItem(const Json &lesson, const std::string &quizItemId)
{
    for (const Json &item : lesson.at("quiz"))
        if (item.at("id") == quizItemId)
            return &item;
    return nullptr;
}

// The option index of an answer: a number, or a text of digits.
std::optional<long long> answerIndex(const Json &answer)
{
    // Integers pass through as they are, negative ones included.
    if (answer.is_number_integer())
        return answer.get<long long>();
    if (answer.is_string()) {
        const std::string text = answer.get<std::string>();
        // Only a non-empty run of ASCII digits converts: "2" gives 2, while "-1", " 2", "2.0" and
        // "" give no index.
        if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::stoll(text);
    }
    // Floats, booleans, null and other text give no index. The quiz then grades the answer wrong,
    // and the review falls back to the self-grade.
    return std::nullopt;
}

} // namespace

CourseRoutes::CourseRoutes(StudyState &state)
    : m_state(state)
{}

// Every route needs a signed-in caller, and the `{id}` segment reaches the handlers as
// `call.params.at(0)`.
void CourseRoutes::registerRoutes(Router &router)
{
    router.add("GET", "courses", Access::SignedIn, [this](RouteCall &call) { return courses(call); });
    router.add("GET", "courses/{id}", Access::SignedIn, [this](RouteCall &call) { return course(call); });
    router.add("GET", "courses/{id}/generation-status", Access::SignedIn,
               [this](RouteCall &call) { return generationStatus(call); });
    router.add("GET", "lessons/{id}", Access::SignedIn, [this](RouteCall &call) { return lesson(call); });
    router.add("POST", "lessons/{id}/quiz-attempts", Access::SignedIn,
               [this](RouteCall &call) { return quizAttempt(call); });
    router.add("GET", "review/today", Access::SignedIn, [this](RouteCall &call) { return reviewToday(call); });
    router.add("POST", "review/attempts", Access::SignedIn, [this](RouteCall &call) { return reviewAttempt(call); });
    router.add("GET", "assistant/history", Access::SignedIn,
               [this](RouteCall &call) { return assistantHistory(call); });
    router.add("POST", "assistant/chat/stream", Access::SignedIn,
               [this](RouteCall &call) { return assistantStream(call); });
}

// Copies the public form of the lesson and puts the viewer's latest stored result on each quiz
// item they answered, under `viewer_attempt`. The `[]` lookup inserts an empty attempt map for a
// new user, which is why the state is not const.
Json CourseRoutes::lessonJson(StudyState &state, const Json &lesson, const std::string &userId)
{
    Json out = publicJson(lesson);
    const auto &attempts = state.quizAttempts[userId];
    for (Json &item : out["quiz"]) {
        auto it = attempts.find(item.at("id").get<std::string>());
        if (it != attempts.end())
            item["viewer_attempt"] = it->second;
    }
    return out;
}

// The lesson list is always built because `lessons_count` needs it, and it is attached only when
// `withLessons` is set. Lessons without a `position` sort as position 0.
Json CourseRoutes::courseJson(StudyState &state, const Json &course, const std::string &userId, bool withLessons)
{
    Json out = publicJson(course);
    const std::string id = course.at("id").get<std::string>();
    Json lessons = Json::array();
    for (const auto &[lessonId, lesson] : state.lessons)
        if (lesson.at("course_id") == id)
            lessons.push_back(lessonJson(state, lesson, userId));
    std::sort(lessons.begin(), lessons.end(),
              [](const Json &a, const Json &b) { return a.value("position", 0) < b.value("position", 0); });
    out["lessons_count"] = lessons.size();
    int pending = 0;
    for (const Json &unit : state.coursewares)
        if (unit.at("course_id") == id && unit.value("_pending", false))
            ++pending;
    out["pending_count"] = pending;
    // The next open deadline of the course.
    const auto &personal = state.deadlineStates[userId];
    // Deadlines are compared to this text as strings, so `due_at` must use the same layout as
    // now() for text order to follow time order.
    const std::string nowText = now();
    Json next = nullptr;
    for (const Json &deadline : state.deadlines) {
        if (deadline.at("course_id") != id)
            continue;
        auto it = personal.find(deadline.at("id").get<std::string>());
        // A deadline with no personal entry counts as open. One whose user state is anything but
        // "open", such as "done", is skipped, and so is one already past due.
        if ((it != personal.end() && it->second != "open") || deadline.at("due_at").get<std::string>() < nowText)
            continue;
        // The earliest `due_at` wins, and on a tie the first deadline in `state.deadlines` stays.
        if (next.is_null() || deadline.at("due_at").get<std::string>() < next.at("due_at").get<std::string>())
            next = Json{{"id", deadline.at("id")}, {"title", deadline.at("title")}, {"due_at", deadline.at("due_at")}};
    }
    // Null when the course has no open deadline left.
    out["next_deadline"] = next;
    if (withLessons)
        out["lessons"] = std::move(lessons);
    return out;
}

Reply CourseRoutes::courses(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    Json items = Json::array();
    for (const Json &course : m_state.courses)
        items.push_back(courseJson(m_state, course, call.userId, false));
    // `total` is simply the item count; this list has no paging.
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply CourseRoutes::course(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    const Json *found = m_state.courseById(call.params.at(0));
    if (!found)
        throw ServiceError(404, "course_not_found");
    return Reply::json(courseJson(m_state, *found, call.userId, true));
}

Reply CourseRoutes::generationStatus(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    // This must run before the lookup and the status build, so that the counts see jobs that have
    // already moved.
    agentrun::advance(m_state); // a job streamed meanwhile has moved on
    const std::string &id = call.params.at(0);
    const Json *found = m_state.courseById(id);
    if (!found)
        throw ServiceError(404, "course_not_found");
    Json answer = generationStatusJson(id);
    // The flag sits on the course record and defaults to false. The answer above was already
    // taken, so this poll still reports the counts from before the publish.
    if (found->value("_publishes_per_poll", false))
        publishNextDraft(id);
    return Reply::json(std::move(answer));
}

// A course in mid-generation publishes its next waiting draft at every status poll, after the
// poll's answer is taken: a client sees the new lesson in its next poll and in the course.
void CourseRoutes::publishNextDraft(const std::string &courseId)
{
    // Publishes at most one unit per call: the first courseware of the course that has no lesson
    // yet and does carry a `_draft_lesson`. When none qualifies, nothing changes.
    for (std::size_t i = 0; i < m_state.coursewares.size(); ++i) {
        Json &unit = m_state.coursewares[i];
        if (unit.at("course_id") != courseId || !unit.at("lesson").is_null() || !unit.contains("_draft_lesson"))
            continue;
        // A copy is made before the erase, which would otherwise destroy the draft.
        Json draft = unit.at("_draft_lesson");
        unit.erase("_draft_lesson");
        // The unit keeps only a summary of the lesson, while the full draft moves into `lessons`
        // under its id and replaces any lesson already stored there.
        unit["lesson"] = Json{{"id", draft.at("id")}, {"title", draft.at("title")}, {"state", "published"}};
        unit["_pending"] = false;
        // Only units with a string `_job_id` have a job to finish, and that id must exist in
        // `agentJobs`, because `at()` throws otherwise.
        if (unit.at("_job_id").is_string()) {
            Json &job = m_state.agentJobs.at(unit.at("_job_id").get<std::string>());
            job["state"] = "succeeded";
            job["current_stage"] = "publish";
            job["progress"] = 100;
        }
        const std::string lessonId = draft.at("id").get<std::string>();
        m_state.lessons[lessonId] = std::move(draft);
        // The next chapter's job starts writing.
        for (std::size_t j = i + 1; j < m_state.coursewares.size(); ++j) {
            const Json &next = m_state.coursewares[j];
            if (next.at("course_id") != courseId || !next.at("_job_id").is_string())
                continue;
            Json &job = m_state.agentJobs.at(next.at("_job_id").get<std::string>());
            job["state"] = "running";
            job["current_stage"] = "lesson_write";
            job["progress"] = 40;
            break;
        }
        return;
    }
}

// Published units add 100 to the progress sum, units without a job add 0 and count as
// `not_queued`, and the rest add their job's progress. For example, with 4 units where 1 is
// published, 1 is running at 40, 1 is queued at 0 and 1 has no job, the sum is 140 and
// `overall_progress` is 140/4 = 35 under integer division. A job marked succeeded whose unit has
// no lesson falls into no bucket but still adds its progress.
Json CourseRoutes::generationStatusJson(const std::string &id)
{
    int total = 0, published = 0, queued = 0, running = 0, awaiting = 0, failed = 0, notQueued = 0, progressSum = 0;
    Json current = nullptr;
    for (const Json &unit : m_state.coursewares) {
        if (unit.at("course_id") != id)
            continue;
        ++total;
        if (!unit.at("lesson").is_null()) {
            ++published;
            progressSum += 100;
            continue;
        }
        const Json &jobId = unit.at("_job_id");
        if (jobId.is_null()) {
            ++notQueued;
            continue;
        }
        const Json &job = m_state.agentJobs.at(jobId.get<std::string>());
        const std::string state = job.at("state").get<std::string>();
        progressSum += job.at("progress").get<int>();
        if (state == "queued")
            ++queued;
        else if (state == "running" || state == "cancel_requested")
            ++running;
        else if (state == "awaiting_approval")
            ++awaiting;
        else if (state == "failed" || state == "cancelled")
            ++failed;
        // `current` is the first such unit in courseware order. A `cancel_requested` job counts as
        // running above but is never chosen here, and `updated_at` is the poll time rather than
        // the job's own time.
        if ((state == "running" || state == "queued" || state == "awaiting_approval") && current.is_null())
            current = Json{{"id", job.at("id")},
                           {"state", state},
                           {"current_stage", job.at("current_stage")},
                           {"progress", job.at("progress")},
                           {"error_code", job.at("error_code")},
                           {"title", unit.at("title")},
                           {"updated_at", now()}};
    }
    // Running beats queued, which beats awaiting approval. Units that are only failed or not
    // queued give "idle".
    const std::string overall = running ? "running" : queued ? "queued" : awaiting ? "awaiting_approval" : "idle";
    return Json{{"state", overall},
                {"total", total},
                {"published", published},
                {"remaining", total - published},
                {"queued", queued},
                {"running", running},
                {"awaiting_approval", awaiting},
                {"failed", failed},
                {"not_queued", notQueued},
                {"overall_progress", total ? progressSum / total : 0},
                {"current", current}};
}

Reply CourseRoutes::lesson(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    auto it = m_state.lessons.find(call.params.at(0));
    if (it == m_state.lessons.end())
        throw ServiceError(404, "lesson_not_found");
    return Reply::json(lessonJson(m_state, it->second, call.userId));
}

Reply CourseRoutes::quizAttempt(RouteCall &call)
{
    // The body is checked before the lock is taken, so rejected requests never wait on the mutex.
    const Json body = call.jsonBody();
    const std::string quizItemId = requiredText(body, "quiz_item_id");
    // `answer` must be present, but any JSON type is accepted, and unusable types simply grade as
    // wrong.
    if (!body.contains("answer"))
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    auto it = m_state.lessons.find(call.params.at(0));
    if (it == m_state.lessons.end())
        throw ServiceError(404, "lesson_not_found");
    const Json *item = findQuizItem(it->second, quizItemId);
    if (!item)
        throw ServiceError(404, "quiz_item_not_found");
    const auto chosen = answerIndex(body.at("answer"));
    const long long right = item->at("_answer").get<long long>();
    // With `_answer` 2, an answer of 2 or "2" is correct, while "two" or 2.5 is wrong.
    const bool correct = chosen && *chosen == right;
    std::string kpTitle;
    // The title comes from the last knowledge point whose id matches, or stays empty when none
    // does.
    for (const Json &kp : it->second.at("knowledge_points"))
        if (kp.at("id") == item->at("knowledge_point_id"))
            kpTitle = kp.at("title").get<std::string>();
    // The next review is in 72 hours after a right answer and 20 hours after a wrong one. Mastery
    // is a fixed 72 or 38 and does not come from past attempts.
    const auto nextReview = std::chrono::system_clock::now() + (correct ? 72h : 20h);
    Json result{{"attempt_id", "att_" + randomHex(6)},
                {"answer", body.at("answer")},
                {"correct", correct},
                {"score", correct ? 1.0 : 0.0},
                {"correct_answer", right},
                {"explanation", item->at("explanation")},
                {"knowledge_point",
                 Json{{"id", item->at("knowledge_point_id")},
                      {"title", kpTitle},
                      {"mastery", correct ? 72.0 : 38.0},
                      {"next_review_at", isoTimestamp(nextReview)},
                      {"schedule_reason", correct ? "答对了，3 天后再复习巩固。" : "这题答错了，明天再练一次。"}}}};
    // A new attempt on the same item replaces the earlier one, and this stored result is what
    // lessonJson shows as `viewer_attempt`.
    m_state.quizAttempts[call.userId][quizItemId] = result;
    return Reply::json(result);
}

// A card stays due until its id enters the user's graded set, and the order follows `reviewCards`.
// The `[]` lookup creates an empty set for a new user.
Json CourseRoutes::dueCards(StudyState &state, const std::string &userId)
{
    Json items = Json::array();
    const auto &graded = state.gradedCards[userId];
    for (const Json &card : state.reviewCards)
        if (graded.count(card.at("id").get<std::string>()) == 0)
            items.push_back(publicJson(card));
    return items;
}

Reply CourseRoutes::reviewToday(RouteCall &call)
{
    // Without a query the cap is 50. A negative limit disables the cap.
    long long limit = 50;
    if (auto text = call.query("limit")) {
        try {
            // stoll accepts leading spaces and ignores trailing text, so "10abc" gives 10, while
            // text that does not start with a number becomes a 422.
            limit = std::stoll(*text);
        } catch (const std::exception &) {
            throw ServiceError(422, kInvalidRequest);
        }
    }
    std::lock_guard lock(m_state.mutex);
    Json items = dueCards(m_state, call.userId);
    const auto total = items.size();
    // The sign check comes before the cast, because a negative limit would otherwise wrap to a
    // huge size. `total` still counts every due card: with 80 due and a limit of 30, the reply
    // holds 30 items and a total of 80.
    if (limit >= 0 && items.size() > static_cast<std::size_t>(limit))
        items.erase(items.begin() + limit, items.end());
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply CourseRoutes::reviewAttempt(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string kpId = requiredText(body, "knowledge_point_id");
    const std::string quizItemId = requiredText(body, "quiz_item_id");
    const std::string grade = requiredText(body, "self_grade");
    // `self_grade` must be non-empty, and `answer` must be present in any form.
    if (!body.contains("answer") || grade.empty())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    // The first card matching both ids is graded. When none matches, the request ends in a 404.
    for (const Json &card : m_state.reviewCards) {
        if (card.at("quiz_item_id") != quizItemId || card.at("knowledge_point_id") != kpId)
            continue;
        const auto chosen = answerIndex(body.at("answer"));
        const long long right = card.at("_answer").get<long long>();
        // A readable index decides correctness by itself. Otherwise any grade except "again"
        // counts as correct.
        const bool correct = chosen ? *chosen == right : grade != "again";
        // Marking the card as graded before the reply removes it from today's list and adds it to
        // the dashboard's counts for this user.
        m_state.gradedCards[call.userId].insert(card.at("id").get<std::string>());
        // "again" gives 1 day, "hard" 2 and "easy" 7, and any other grade text gives 4.
        const auto days = grade == "again" ? 1 : grade == "hard" ? 2 : grade == "easy" ? 7 : 4;
        // The card's mastery moves by +12 or -8 and is clamped to the range 0–100 together with
        // the max below: 95 right gives 100, and 5 wrong gives -3, reported as 0. The stored card
        // itself is not changed.
        const double mastery = std::min(100.0, card.at("mastery").get<double>() + (correct ? 12.0 : -8.0));
        return Reply::json(Json{
            {"attempt_id", "att_" + randomHex(6)},
            {"answer", body.at("answer")},
            {"correct", correct},
            {"score", correct ? 1.0 : 0.0},
            {"correct_answer", right},
            {"explanation", card.at("explanation")},
            {"knowledge_point", Json{{"id", kpId},
                                     {"title", card.at("title")},
                                     {"mastery", std::max(0.0, mastery)},
                                     {"next_review_at", isoTimestamp(std::chrono::system_clock::now() + days * 24h)},
                                     {"schedule_reason", std::to_string(days) + " 天后再复习。"}}}});
    }
    throw ServiceError(404, "review_item_not_found");
}

Reply CourseRoutes::assistantHistory(RouteCall &call)
{
    const auto courseId = call.query("course_id");
    std::lock_guard lock(m_state.mutex);
    const Json *found = nullptr;
    for (const auto &[id, conversation] : m_state.assistantConversations) {
        // Only the caller's own conversations count. With a `course_id` query, only conversations
        // whose course matches are considered.
        if (conversation.at("_owner_id") != call.userId)
            continue;
        if (courseId && conversation.value("course_id", "") != *courseId)
            continue;
        // The most recently updated conversation wins, compared as text. Its whole message list is
        // returned without paging.
        if (!found || conversation.at("updated_at").get<std::string>() > found->at("updated_at").get<std::string>())
            found = &conversation;
    }
    if (!found)
        return Reply::json(Json{{"conversation", nullptr}, {"items", Json::array()}, {"total", 0}});
    Json items = found->at("_messages");
    const auto total = items.size();
    return Reply::json(Json{{"conversation", publicJson(*found)}, {"items", std::move(items)}, {"total", total}});
}

Reply CourseRoutes::assistantStream(RouteCall &call)
{
    const Json body = call.jsonBody();
    // The message is trimmed first, so a message of only whitespace is rejected with a 422.
    const std::string question = trimmed(requiredText(body, "message"));
    if (question.empty())
        throw ServiceError(422, kInvalidRequest);
    const auto lessonId = optionalText(body, "lesson_id");
    auto courseId = optionalText(body, "course_id");
    const auto conversationId = optionalText(body, "conversation_id");
    optionalText(body, "selected_text");
    // The motion preference is read before the lock, together with the other request inputs.
    const bool reducedMotion = call.prefersReducedMotion();

    std::lock_guard lock(m_state.mutex);
    const Json *lesson = nullptr;
    // A given `lesson_id` must name a stored lesson, and that lesson's course fills in `course_id`
    // when the body has none.
    if (lessonId) {
        auto it = m_state.lessons.find(*lessonId);
        if (it == m_state.lessons.end())
            throw ServiceError(404, "lesson_not_found");
        lesson = &it->second;
        if (!courseId)
            courseId = lesson->at("course_id").get<std::string>();
    }

    // The answer: built from the lesson's knowledge points when there is a lesson.
    std::string answer;
    Json citations = Json::array();
    // The reply joins each knowledge point's title and explanation, and each point adds a citation
    // with the lesson's source name and the point's pages.
    if (lesson) {
        answer = "关于「" + lesson->at("title").get<std::string>() + "」：";
        for (const Json &kp : lesson->at("knowledge_points")) {
            answer += kp.at("title").get<std::string>() + "——" + kp.at("explanation").get<std::string>();
            citations.push_back(Json{
                {"label", kp.at("title")}, {"source", lesson->at("source_name")}, {"pages", kp.at("source_pages")}});
        }
        answer += "如果还有疑问，可以把不懂的那一句发给我。";
    } else {
        answer = "这个问题可以从三个角度理解：先明确概念的定义，再看它在课件中的例子，最后用一道练习题检验自己。"
                 "打开一节课时再问我，我可以结合课件内容具体讲解。";
    }

    const std::string stamp = now(true);
    Json *conversation = nullptr;
    // An unknown conversation id, or one owned by someone else, quietly starts a new conversation
    // instead of failing.
    if (conversationId) {
        auto it = m_state.assistantConversations.find(*conversationId);
        if (it != m_state.assistantConversations.end() && it->second.at("_owner_id") == call.userId)
            conversation = &it->second;
    }
    if (!conversation) {
        const std::string id = "conv_" + randomHex(6);
        // The title is counted in UTF-8 characters, so multibyte text is never cut mid-character.
        // A 25-character question becomes its first 20 characters plus "…".
        const std::string title = utf8Characters(question).size() > 20
                                      ? [&] {
                                            std::string cut;
                                            auto chars = utf8Characters(question);
                                            for (std::size_t i = 0; i < 20; ++i)
                                                cut += chars[i];
                                            return cut + "…";
                                        }()
                                      : question;
        conversation =
            &(m_state.assistantConversations[id] = Json{{"id", id},
                                                        {"course_id", courseId ? Json(*courseId) : Json(nullptr)},
                                                        {"title", title},
                                                        {"created_at", stamp},
                                                        {"updated_at", stamp},
                                                        {"_owner_id", call.userId},
                                                        {"_messages", Json::array()}});
    }
    const std::string convId = conversation->at("id").get<std::string>();
    const std::string questionId = "msg_" + randomHex(6);
    const std::string answerId = "msg_" + randomHex(6);
    // The question is stored before the stream is built. A failed stream therefore still leaves
    // the question in the history, with no answer after it.
    conversation->at("_messages")
        .push_back(Json{{"id", questionId},
                        {"role", "user"},
                        {"content", question},
                        {"citations", Json::array()},
                        {"course_id", courseId ? Json(*courseId) : Json(nullptr)},
                        {"lesson_id", lessonId ? Json(*lessonId) : Json(nullptr)},
                        {"created_at", stamp}});
    conversation->at("updated_at") = stamp;

    // A question that asks for it ends in an "error" event, for the client's failure path.
    const bool fail = question.find("#error") != std::string::npos || question.find("触发错误") != std::string::npos;
    std::vector<StreamChunk> chunks;
    // With reduced motion, every pause is 0 and pieces are 24 characters long. Otherwise each
    // 3-character piece carries 40 ms, and the meta event carries 120 ms.
    const auto pause = reducedMotion ? std::chrono::milliseconds(0) : std::chrono::milliseconds(40);
    // The meta event comes first so that the client knows the conversation and answer ids before
    // any delta arrives.
    chunks.push_back({sseEvent("meta", dumpJson(Json{{"conversation_id", convId}, {"message_id", answerId}})),
                      std::chrono::milliseconds(reducedMotion ? 0 : 120)});
    const auto characters = utf8Characters(answer);
    const std::size_t step = reducedMotion ? 24 : 3;
    for (std::size_t i = 0; i < characters.size(); i += step) {
        std::string piece;
        for (std::size_t j = i; j < std::min(characters.size(), i + step); ++j)
            piece += characters[j];
        chunks.push_back({sseEvent("delta", dumpJson(Json{{"delta", piece}})), pause});
        // The error follows the third delta, at i = 2 × step: with step 3, the pieces start at 0,
        // 3 and 6. An answer too short for a third piece never fails and ends normally. A failed
        // reply has no done event, and the answer is not stored.
        if (fail && i >= step * 2) {
            chunks.push_back({sseEvent("error", dumpJson(Json{{"detail", "model_gateway_timeout"}})), pause});
            return Reply::eventStream(std::move(chunks));
        }
    }
    chunks.push_back({sseEvent("done", dumpJson(Json{{"id", answerId},
                                                     {"conversation_id", convId},
                                                     {"citations", citations},
                                                     {"model", "orvane-tutor-1"}})),
                      pause});
    // Only a completed stream stores the answer, and it uses the same stamp as its question.
    conversation->at("_messages")
        .push_back(Json{{"id", answerId},
                        {"role", "assistant"},
                        {"content", answer},
                        {"citations", citations},
                        {"course_id", courseId ? Json(*courseId) : Json(nullptr)},
                        {"lesson_id", lessonId ? Json(*lessonId) : Json(nullptr)},
                        {"created_at", stamp}});
    return Reply::eventStream(std::move(chunks));
}

} // namespace studyservice

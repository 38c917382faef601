/*
 * Checks the lesson area's service calls against a signed-in test service in four data-driven
 * ways, each a Qt _data slot filling rows that a shared check then reads. It checks the path,
 * method and body each endpoint builds. It checks that the lesson and quiz calls refuse the ids
 * refusedIdRows feeds them. It checks that a scripted reply parses into the expected field, and
 * what the seeded service itself answers.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/lessons/LessonAPI.h"
#include "network/OrvaneStreams.h"

#include <QTest>

using namespace ServiceCalls;

// The lesson area's own calls, checked like the shared ones in tests/network. The notebook
// quote has its own test (tst_lessonnotebook).
class TestLessonAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        namespace E = LessonAPI::Endpoints;
        // Wraps endpointRow so each call reads as one row: a name, the built endpoint, its method,
        // the expected path and, where given, the expected JSON body.
        const auto row = [](const auto &...cells) { endpointRow(cells...); };

        row("lesson", E::lesson(hostileId), "GET", withId("lessons/{id}"));
        // The answer index goes into the body as the number 2, and used_hint is sent as false when
        // not asked for.
        row("submitQuiz: index as a number", E::submitQuiz(hostileId, QStringLiteral("q1"), 2), "POST",
            withId("lessons/{id}/quiz-attempts"), "{'quiz_item_id':'q1','answer':2,'used_hint':false}");
        // An absent course and an empty one differ: nullopt leaves no query at all, while an empty
        // QString still sends course_id= with no value.
        row("assistantHistory: no course, no ?", E::assistantHistory(std::nullopt), "GET", "assistant/history");
        row("assistantHistory: empty course sent", E::assistantHistory(QString()), "GET",
            "assistant/history?course_id=");
        // The space in the course id is percent-encoded, so c 1 becomes c%201.
        row("assistantHistory: course", E::assistantHistory(QStringLiteral("c 1")), "GET",
            "assistant/history?course_id=c%201");
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        using namespace LessonAPI;
        refusedIdRows({
            {"lesson", [](const QString &id) { await(lesson(id)); }},
            {"submitQuiz", [](const QString &id) { await(submitQuiz(id, QStringLiteral("q1"), 0)); }},
        });
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void roundTrips_data()
    {
        roundTripColumns();
        // The fault answers any POST under lessons/ with 200 and this body; the row expects the
        // parsed attemptId a1 and a recorded POST to lessons/l1/quiz-attempts.
        QTest::newRow("quiz answer")
            << fault("POST", "lessons/*", 200, "{'attempt_id':'a1','correct':true}") << Call([] {
                   return await(LessonAPI::submitQuiz(QStringLiteral("l1"), QStringLiteral("q1"), 2)).attemptId;
               })
            << "a1"
            << "POST"
            << "lessons/l1/quiz-attempts"
            << "" << true;
    }
    void roundTrips() { checkRoundTrip(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        using namespace LessonAPI;
        const auto row = &seededRow;

        row("lesson", "l_pk_halflife 3", [] {
            const Lesson lesson = await(LessonAPI::lesson(QStringLiteral("l_pk_halflife")));
            // A lesson with no quiz would count 0 through value_or; the seeded half-life lesson
            // must give three.
            return lesson.id + u' ' + QString::number(lesson.quiz.value_or(std::vector<QuizItem>{}).size());
        });
        row("submitQuiz", "graded", [] {
            // Only whether an attempt id came back is checked, not whether answer 0 was graded
            // correct.
            return await(submitQuiz(QStringLiteral("l_pk_halflife"), QStringLiteral("q_pk_1"), 0)).attemptId.isEmpty()
                       ? QStringLiteral("no attempt id")
                       : QStringLiteral("graded");
        });
        row("assistantHistory: all courses", "ok",
            [] { return await(assistantHistory(std::nullopt)), QStringLiteral("ok"); });
        row("assistantHistory: one course", "c_pharmacology user,assistant", [] {
            // Nothing is seeded; one streamed question stores a conversation of two messages.
            readAll(OrvaneAPI::streamAssistant(QStringLiteral("半衰期"), QStringLiteral("l_pk_halflife"),
                                               QStringLiteral("c_pharmacology"), std::nullopt, std::nullopt, true),
                    [](const AssistantStreamUpdate &) { return QString(); });
            const AssistantHistory history = await(assistantHistory(QStringLiteral("c_pharmacology")));
            QStringList roles;
            for (const AssistantHistory::StoredMessage &message : history.items)
                roles << message.role;
            // Without a conversation the result starts with none; otherwise it is the
            // conversation's course id, then the stored roles in order.
            return (history.conversation ? history.conversation->courseId.value_or(QString())
                                         : QStringLiteral("none")) +
                   u' ' + roles.join(u',');
        });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestLessonAPI)
#include "tst_lessonapi.moc"

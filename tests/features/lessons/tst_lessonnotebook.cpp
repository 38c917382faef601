/*
 * Tests how LessonAPI turns a picked passage into a quoted HTML note and sends it to a course
 * notebook, running against the local service that SignedInServiceTest provides. quoting and
 * appendQuote are data-driven: each row in their _data slots becomes one run. courseIdIsOneSegment
 * checks only how the endpoint path is built. appendQuote and failureIsToasted check two things:
 * the toasts collected by ToastLog, and the POSTs found in the service log through requestsTo.
 */
#include "app/Toasts.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "features/lessons/LessonAPI.h"
#include "features/lessons/LessonTestSupport.h"
#include "network/APIError.h"

#include <QTest>

using OptionalText = std::optional<QString>;

class TestLessonNotebook : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Trimmed first, then escaped with the ampersand first; quotes and line breaks stay.
    void quoting_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("html");
        // Worked example: "  a<b & c>d\n" is trimmed to "a<b & c>d". Then & becomes &amp; before <
        // and > become &lt; and &gt;, so the &amp; that escaping adds is not escaped a second
        // time.
        QTest::newRow("trimmed, then escaped") << "  a<b & c>d\n"
                                               << "<blockquote>a&lt;b &amp; c&gt;d</blockquote>";
        // The escaping does not recognise entities already in the passage. The & of "&lt;" becomes
        // &amp;, which gives "&amp;lt;".
        QTest::newRow("an entity is escaped again") << "&lt;"
                                                    << "<blockquote>&amp;lt;</blockquote>";
        QTest::newRow("quotes and line breaks stay") << "\"它\"\n'说'"
                                                     << "<blockquote>\"它\"\n'说'</blockquote>";
    }

    void quoting()
    {
        QFETCH(QString, passage);
        QFETCH(QString, html);
        QCOMPARE(LessonAPI::quoteHtml(passage), html);
    }

    // The course id is one path segment: "c-17" as it is, a slash escaped, dots refused.
    void courseIdIsOneSegment()
    {
        // An id made only of plain characters goes into the path unchanged.
        QCOMPARE(LessonAPI::Endpoints::appendToNotebook(QStringLiteral("c-17"), QString()).path,
                 QStringLiteral("courses/c-17/notebook/append"));
        // The slash is percent-encoded as %2F, so the id stays one segment and does not add a
        // level to the path.
        QCOMPARE(LessonAPI::Endpoints::appendToNotebook(QStringLiteral("a/b"), QString()).path,
                 QStringLiteral("courses/a%2Fb/notebook/append"));
        // ".." is not encoded; building the endpoint throws APIError instead.
        QVERIFY_THROWS_EXCEPTION(APIError, LessonAPI::Endpoints::appendToNotebook(QStringLiteral(".."), QString()));
    }

    // What the student is told, and what reaches the service.
    void appendQuote_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<OptionalText>("courseId");
        QTest::addColumn<OptionalText>("courseName");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("sent");
        // Every row that reaches the service uses this course id. The sent column lists the exact
        // JSON bodies expected, and an empty list means no POST may happen.
        const OptionalText course = QStringLiteral("c_pharmacology");
        QTest::newRow("added") << "  a<b & c>d\n"
                               << course << OptionalText(QStringLiteral("药理学")) << "已加入《药理学》科目笔记"
                               << QStringList{"{\"html\":\"<blockquote>a&lt;b &amp; c&gt;d</blockquote>\"}"};
        // This row has both an empty passage and no course id, and it expects the no-course toast.
        // That pins the course check as the one that answers first.
        QTest::newRow("no course") << "" << OptionalText() << OptionalText(QStringLiteral("药理学"))
                                   << "这段对话没有关联科目，先从课节里打开助教。" << QStringList{};
        // A passage of only blanks trims to nothing, so a prompt toast is expected and nothing is
        // posted.
        QTest::newRow("only blanks") << " \n " << course << OptionalText() << "先选中一段课件正文，再加入科目笔记"
                                     << QStringList{};
        QTest::newRow("empty name") << "x" << course << OptionalText(QString()) << "已加入科目笔记"
                                    << QStringList{"{\"html\":\"<blockquote>x</blockquote>\"}"};
        // An absent name and an empty name both give the same toast, which omits the name.
        QTest::newRow("no name") << "x" << course << OptionalText() << "已加入科目笔记"
                                 << QStringList{"{\"html\":\"<blockquote>x</blockquote>\"}"};
        // The name is not trimmed, so its blanks appear between the brackets.
        QTest::newRow("a name of blanks is shown")
            << "x" << course << OptionalText(QStringLiteral("  ")) << "已加入《  》科目笔记"
            << QStringList{"{\"html\":\"<blockquote>x</blockquote>\"}"};
    }

    void appendQuote()
    {
        QFETCH(QString, passage);
        QFETCH(OptionalText, courseId);
        QFETCH(OptionalText, courseName);
        QFETCH(QString, toast);
        QFETCH(QStringList, sent);
        Toasts shown;
        ToastLog toasts(shown);
        await(LessonAPI::appendQuote(passage, courseId, courseName, shown));
        QCOMPARE(toasts.texts(), std::vector<QString>{toast});
        QStringList bodies;
        // Each logged POST keeps its body as a JSON string. Collecting them checks both how many
        // bodies were sent and their exact text.
        for (const Json &post : service->requestsTo(QStringLiteral("/notebook/append"), "POST"))
            bodies << QString::fromStdString(post.at("body").get<std::string>());
        QCOMPARE(bodies, sent);
        // The path is checked only when a post is expected, because front() on an empty request
        // list would be undefined.
        if (!sent.isEmpty())
            QCOMPARE(QString::fromStdString(service->requestsTo(QStringLiteral("/notebook/append")).front().at("path")),
                     QStringLiteral("/api/v1/courses/c_pharmacology/notebook/append"));
    }

    // A failure is told with the error's own text.
    void failureIsToasted()
    {
        // The expected toast is the description of APIError::offline(), so a dropped route has to
        // come back to appendQuote as that error.
        service->drop("POST", "courses/c_pharmacology/notebook/append");
        Toasts shown;
        ToastLog toasts(shown);
        await(LessonAPI::appendQuote(QStringLiteral("x"), QStringLiteral("c_pharmacology"), QStringLiteral("药理学"),
                                     shown));
        QCOMPARE(toasts.texts(), std::vector<QString>{APIError::offline().errorDescription()});
    }
};

ORVANE_TEST_MAIN(TestLessonNotebook)
#include "tst_lessonnotebook.moc"

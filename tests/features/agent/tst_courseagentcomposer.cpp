#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "features/agent/CourseAgentComposer.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentTestSupport.h"
#include "network/Session.h"

#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
const QString messagesPath = QStringLiteral("/api/v1/agent-threads/%1/messages");

// The pane with its composer.
struct ComposerPane : AgentPane
{
    using AgentPane::AgentPane;

    CourseAgentComposer *composer() const { return pane->composer(); }
    QPlainTextEdit *editor() const { return composer()->editor()->editor(); }

    // Shown with a new guided thread of its own and no job yet.
    bool guided()
    {
        if (!shown())
            return false;
        await(store().createThread(QStringLiteral("guided")));
        return store().thread() && !store().thread()->latestJob;
    }

    bool composerShown() const
    {
        QWidget *bar = pane->findChild<QWidget *>(QStringLiteral("agentBottomBar"));
        return bar && bar->isVisibleTo(pane.get()) && composer()->isVisibleTo(pane.get());
    }
};

} // namespace

class TestCourseAgentComposer : public SignedInServiceTest
{
    Q_OBJECT

    std::vector<Json> sentMessages(const ComposerPane &pane)
    {
        return service->requestsTo(messagesPath.arg(pane.store().thread()->id), "POST");
    }

private Q_SLOTS:
    // The composer belongs to an idle guided thread that has not published.
    void visibility_data()
    {
        QTest::addColumn<QString>("mode");  // empty: no thread
        QTest::addColumn<QString>("state"); // empty: no job
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("visible");

        QTest::newRow("no thread") << ""
                                   << "" << false << false;
        QTest::newRow("guided, no job") << "guided"
                                        << "" << false << true;
        QTest::newRow("standard, no job") << "standard"
                                          << "" << false << false;
        QTest::newRow("standard, failed") << "standard"
                                          << "failed" << false << false;
        QTest::newRow("guided, running") << "guided"
                                         << "running" << true << false;
        QTest::newRow("guided, cancel requested") << "guided"
                                                  << "cancel_requested" << true << false;
        QTest::newRow("guided, succeeded") << "guided"
                                           << "succeeded" << false << false;
        for (const char *state : {"awaiting_approval", "failed", "cancelled", "paused"})
            QTest::newRow(state) << "guided" << state << false << true;
    }

    void visibility()
    {
        QFETCH(QString, mode);
        QFETCH(QString, state);
        QFETCH(bool, running);
        QFETCH(bool, visible);

        std::optional<AgentThread> thread;
        if (!mode.isEmpty()) {
            thread.emplace();
            thread->id = QStringLiteral("t1");
            thread->mode = mode;
            if (!state.isEmpty()) {
                AgentJob job;
                job.id = QStringLiteral("j1");
                job.state = state;
                thread->latestJob = job;
            }
        }
        QCOMPARE(CourseAgentComposer::visibleFor(thread, running), visible);
    }

    // What stays in the editor when a send goes through, by what became of the prompt meanwhile.
    void afterSend_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("left");

        QTest::newRow("untouched") << "基础一般\n想看机制"
                                   << "基础一般\n想看机制"
                                   << "";
        QTest::newRow("typed after it") << "基础一般，再加自测"
                                        << "基础一般"
                                        << "，再加自测";
        QTest::newRow("emptied") << ""
                                 << "基础一般"
                                 << "";
        QTest::newRow("cut short") << "基础"
                                   << "基础一般"
                                   << "基础";
        QTest::newRow("typed before it") << "先说：基础一般"
                                         << "基础一般"
                                         << "先说：基础一般";
        QTest::newRow("rewritten") << "完全不同"
                                   << "基础一般"
                                   << "完全不同";
    }

    void afterSend()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, sent);
        QFETCH(QString, left);
        QCOMPARE(CourseAgentComposer::afterSend(prompt, sent), left);
    }

    // The seeded threads: one standard, one running (guided); neither shows the composer, and the
    // setup of a courseware without a thread has none either.
    void hiddenOnSeededThreads_data()
    {
        QTest::addColumn<QString>("courseware");
        QTest::newRow("no thread") << "lc_pharm_ch4";
        QTest::newRow("standard awaiting approval") << "lc_medchem_ch9";
        QTest::newRow("guided, running") << "lc_pharm_ch5";
    }

    void hiddenOnSeededThreads()
    {
        QFETCH(QString, courseware);
        ComposerPane pane(courseware);
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->view(), CourseAgentConversation::View::Workspace);
        QVERIFY(!pane.composerShown());
    }

    // A new guided thread: chips, editor, a send button that cannot send yet, the hint. A space
    // hides the chips and still sends nothing; a chip fills the prompt and sends nothing either.
    void emptyGuidedThread()
    {
        ComposerPane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.guided());
        QVERIFY(pane.composerShown());
        CourseAgentComposer *composer = pane.composer();
        QVERIFY(composer->chipRow()->isVisibleTo(pane.pane.get()));
        QStringList titles;
        for (CourseAgentSuggestionChip *chip : composer->chips())
            titles << chip->text();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("快速入门"), QStringLiteral("考前复习"), QStringLiteral("理解机制")}));
        QVERIFY(shows(pane.pane.get(), CourseAgentComposer::hint));
        QCOMPARE(pane.editor()->placeholderText().isEmpty(), false);
        QCOMPARE(pane.editor()->accessibleName(), CourseAgentComposer::placeholder);
        RoundIconButton *send = composer->sendButton();
        QCOMPARE(send->symbol(), QStringLiteral("arrow.up"));
        QCOMPARE(send->toolTip(), QStringLiteral("发送并开始生成（Enter）"));
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->opacity(), 0.4);

        QTest::keyClicks(pane.editor(), QStringLiteral(" "));
        QCOMPARE(pane.pane->prompt(), QStringLiteral(" "));
        QVERIFY(!composer->chipRow()->isVisibleTo(pane.pane.get()));
        QVERIFY(!send->isEnabled());
        // Return on a blank prompt sends nothing and is consumed: no line break either.
        QTest::keyClick(pane.editor(), Qt::Key_Return);
        QCOMPARE(pane.editor()->toPlainText(), QStringLiteral(" "));
        QVERIFY(!pane.store().isSubmitting());
        send->click();
        QVERIFY(!pane.store().isSubmitting());

        pane.editor()->clear();
        QVERIFY(composer->chipRow()->isVisibleTo(pane.pane.get()));
        composer->chips()[1]->click();
        const QString review = QStringLiteral("请覆盖全部知识点，突出易错点和考试重点，并附简短自测。");
        QCOMPARE(pane.editor()->toPlainText(), review);
        QCOMPARE(pane.pane->prompt(), review);
        QVERIFY(!composer->chipRow()->isVisibleTo(pane.pane.get()));
        QVERIFY(send->isEnabled());
        QCOMPARE(send->opacity(), 1.0);
        // A send would have set the store busy at once.
        QVERIFY(!pane.store().isSubmitting());
    }

    // A refused message keeps the text for another try; the failure is the pane's toast.
    void failedSendKeepsText()
    {
        ComposerPane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.guided());
        service->fail("POST", messagesPath.arg(pane.store().thread()->id).toStdString(), 500);
        QTest::keyClicks(pane.editor(), QStringLiteral("basics first"));
        QTest::keyClick(pane.editor(), Qt::Key_Return);
        QVERIFY(pane.store().isSubmitting());
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 30000);
        QCOMPARE(sentMessages(pane).size(), std::size_t(1));
        QCOMPARE(pane.editor()->toPlainText(), QStringLiteral("basics first"));
        QCOMPARE(pane.pane->prompt(), QStringLiteral("basics first"));
        QCOMPARE(pane.toasts.texts().size(), std::size_t(1));
        QVERIFY(pane.composerShown());
        QVERIFY(pane.composer()->sendButton()->isEnabled());
    }

    // While the message is on its way the button waits; what was typed meanwhile outlives the
    // send that goes through, and only the sent text leaves the editor.
    void typingDuringSend_data()
    {
        QTest::addColumn<QString>("edit"); // "append", "rewrite" or "none"
        QTest::addColumn<QString>("left");
        QTest::newRow("nothing typed") << "none"
                                       << "";
        QTest::newRow("typed after it") << "append"
                                        << " and a quiz";
        QTest::newRow("rewritten") << "rewrite"
                                   << "other";
    }

    void typingDuringSend()
    {
        QFETCH(QString, edit);
        QFETCH(QString, left);

        ComposerPane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.guided());
        const QString path = messagesPath.arg(pane.store().thread()->id);
        // Held until the typing below is done.
        service->hold("POST", path.toStdString(), "message");
        QTest::keyClicks(pane.editor(), QStringLiteral("basics first"));
        QTest::keyClick(pane.editor(), Qt::Key_Return);
        QVERIFY(pane.store().isSubmitting());
        // The moment the answer is in: the run it started may end any time after.
        std::optional<bool> runningWhenSent;
        std::optional<bool> shownWhenSent;
        QObject::connect(&pane.store(), &CourseAgentStore::changed, pane.pane.get(), [&] {
            if (!runningWhenSent && !pane.store().isSubmitting()) {
                runningWhenSent = pane.store().isRunning();
                shownWhenSent = pane.composerShown();
            }
        });
        RoundIconButton *send = pane.composer()->sendButton();
        QCOMPARE(send->symbol(), QStringLiteral("hourglass"));
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->opacity(), 0.4);
        // A second Return while busy sends nothing more.
        QTest::keyClick(pane.editor(), Qt::Key_Return);

        if (edit == u"append") {
            QTest::keyClicks(pane.editor(), QStringLiteral(" and a quiz"));
        } else if (edit == u"rewrite") {
            pane.editor()->selectAll();
            QTest::keyClicks(pane.editor(), QStringLiteral("other"));
        }
        service->release("message");
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 60000);

        const std::vector<Json> sent = sentMessages(pane);
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = parseJson(QByteArray::fromStdString(sent.front().at("body").get<std::string>()));
        QCOMPARE(QString::fromStdString(body.value("message", std::string())), QStringLiteral("basics first"));
        QCOMPARE(pane.editor()->toPlainText(), left);
        QCOMPARE(pane.pane->prompt(), left);
        // The cursor stays where the student was typing.
        QCOMPARE(pane.editor()->textCursor().position(), int(left.size()));
        QVERIFY(pane.toasts.texts().empty());
        // The message started a run: the composer steps aside while it runs.
        QCOMPARE(runningWhenSent, std::optional<bool>(true));
        QCOMPARE(shownWhenSent, std::optional<bool>(false));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentComposer)
#include "tst_courseagentcomposer.moc"

/*
 * Tests the lesson quiz cards and section, driven by a LessonStore that loads from and grades
 * against the local service. Each test loads a seeded lesson and builds a LessonQuizSection from
 * the loaded value. It then clicks option buttons and waits until store.submitting() is empty
 * before it checks marks, fills, enabled state, verdict texts and the summary. The number of POSTs
 * to the attempts path shows how many answers were really sent.
 */
#include "common/Await.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "features/lessons/LessonQuizCard.h"
#include "features/lessons/LessonQuizSection.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

// Upper bound for each QTRY wait on a grading round trip.
constexpr int sendLimitMs = 20000;

// The fill is worked out through the card's static look and fill helpers from its current state,
// not read from painted pixels. That lets the tests compare it directly with Organic colours.
QColor fillOf(const LessonQuizCard *card, int option)
{
    return LessonQuizCard::optionFill(LessonQuizCard::optionLook(option, card->state()));
}

} // namespace

// The quiz section over the lesson store and the local service's grading: l_pk_halflife has
// three questions whose right options are B, C and C.
class TestLessonQuiz : public SignedInServiceTest
{
    Q_OBJECT

    const QString lessonId = QStringLiteral("l_pk_halflife");
    // The full path as the service logs it. posts() counts requests on it, and
    // failedSendCanBeRepeated makes it fail.
    const std::string attempts = "/api/v1/lessons/l_pk_halflife/quiz-attempts";

    std::size_t posts() { return service->requestsTo(QString::fromStdString(attempts), "POST").size(); }

    // After the click, this waits until the store has no pending submission, so every assertion
    // that follows sees a graded or failed answer.
    static void pickAndWait(LessonStore &store, LessonQuizCard *card, int option)
    {
        card->optionButton(option)->click();
        QTRY_VERIFY_WITH_TIMEOUT(store.submitting().empty(), sendLimitMs);
    }

private Q_SLOTS:
    // A wrong pick: sent once however often it is clicked meanwhile, then marked against the
    // right option the service names.
    void wrongPickIsMarkedAgainstTheServiceAnswer()
    {
        LessonStore store;
        await(store.load(lessonId, false));
        QVERIFY(store.state().isLoaded());
        LessonQuizSection section(*store.state().value(), store);
        QCOMPARE(section.cards().size(), std::size_t(3));
        LessonQuizCard *card = section.cards().front();

        // Three clicks land before any reply, and one of them is on another option. Only one POST
        // is expected later, and option 2 keeps the pick fill, so clicks made while a send is
        // pending must change nothing.
        card->optionButton(2)->click();
        card->optionButton(2)->click();
        card->optionButton(3)->click();
        QVERIFY(visibleTexts(card).contains(QStringLiteral("正在提交答案…")));
        // The picked option already has this fill while the send is pending, and it keeps the same
        // fill after being graded wrong.
        QCOMPARE(fillOf(card, 2), Organic::accent200);
        QTRY_VERIFY_WITH_TIMEOUT(store.submitting().empty(), sendLimitMs);
        QCOMPARE(posts(), std::size_t(1));

        QVERIFY(!visibleTexts(card).contains(QStringLiteral("正在提交答案…")));
        QCOMPARE(card->optionMark(2), QStringLiteral("xmark"));
        QCOMPARE(fillOf(card, 2), Organic::accent200);
        // Index 1 is B, the right option of the first question.
        QCOMPARE(card->optionMark(1), QStringLiteral("checkmark"));
        QCOMPARE(fillOf(card, 1), Organic::sage200);
        for (int i = 0; i < card->optionCount(); ++i)
            QVERIFY(!card->optionButton(i)->isEnabled());
        QVERIFY(visibleTexts(card).contains(QStringLiteral("知识点 一级消除动力学 已加入复习计划。")));
        // The other questions stay open.
        QVERIFY(section.cards().at(1)->optionButton(0)->isEnabled());
        // The summary stays hidden while any question is unanswered.
        QVERIFY(!section.summary()->isVisibleTo(&section));
    }

    // A failed send shows the store's text and opens the options again; the next pick is sent.
    void failedSendCanBeRepeated()
    {
        LessonStore store;
        await(store.load(lessonId, false));
        LessonQuizSection section(*store.state().value(), store);
        LessonQuizCard *card = section.cards().at(1);
        // From here on, the service answers POSTs to the attempts path with 503.
        service->fail("POST", attempts, 503);

        pickAndWait(store, card, 2);
        // The store keeps errors keyed by question id. Only a fixed prefix of the text is
        // asserted, and the full text must appear on the card.
        const QString failure = store.errors().at(QStringLiteral("q_pk_2"));
        QVERIFY(failure.startsWith(QStringLiteral("提交失败，请再选一次。")));
        QVERIFY(shownTexts(card).contains(failure));
        // After a failure, the picked option goes back to the plain fill and can be picked again.
        QCOMPARE(fillOf(card, 2), Organic::bg);
        QVERIFY(card->optionButton(2)->isEnabled());

        pickAndWait(store, card, 2);
        QVERIFY(!shownTexts(card).contains(failure));
        QCOMPARE(card->optionMark(2), QStringLiteral("checkmark"));
        // The failed send is counted too, so two POSTs in total.
        QCOMPARE(posts(), std::size_t(2));
    }

    // With every question answered the summary counts the right ones; "重新作答" clears
    // every mark, verdict and the summary, and the quiz can be answered again.
    void summaryAndRetry()
    {
        LessonStore store;
        await(store.load(lessonId, false));
        LessonQuizSection section(*store.state().value(), store);
        // The picks are B, A and C against the right answers B, C and C: right, wrong, right,
        // which gives 2/3.
        pickAndWait(store, section.cards().at(0), 1);
        pickAndWait(store, section.cards().at(1), 0); // wrong
        QVERIFY(!section.summary()->isVisibleTo(&section));
        pickAndWait(store, section.cards().at(2), 2);

        QVERIFY(section.summary()->isVisibleTo(&section));
        const QStringList texts = visibleTexts(section.summary());
        QVERIFY(texts.contains(QStringLiteral("2/3")));
        QVERIFY(texts.contains(QStringLiteral("本次正确")));
        QCOMPARE(section.note()->text(), QStringLiteral("尚未掌握的知识点已安排更早复习。"));
        QCOMPARE(section.note()->lineSpacing(), 4.0);
        QCOMPARE(section.retryButton()->title(), QStringLiteral("重新作答"));

        // Retry resets every card and hides the summary without a reload.
        section.retryButton()->click();
        QVERIFY(!section.summary()->isVisibleTo(&section));
        for (LessonQuizCard *card : section.cards()) {
            for (int i = 0; i < card->optionCount(); ++i) {
                QVERIFY(card->optionButton(i)->isEnabled());
                QCOMPARE(card->optionMark(i), QString());
                QCOMPARE(fillOf(card, i), Organic::bg);
            }
            QVERIFY(!visibleTexts(card).join(u'|').contains(QStringLiteral("再想想")));
        }

        // After a retry, answering sends again; C is right for the second question.
        pickAndWait(store, section.cards().at(1), 2);
        QCOMPARE(section.cards().at(1)->optionMark(2), QStringLiteral("checkmark"));
        // summaryNote is static; with all three right it gives a note different from the 2/3 note
        // checked above.
        QCOMPARE(LessonQuizSection::summaryNote(3, 3), QStringLiteral("掌握得很好，这些知识点会按正常间隔复习。"));
    }

    // Attempts made on an earlier visit come back answered, with the recorded pick marked.
    void restoredAttempts()
    {
        LessonStore store;
        // This lesson has attempts recorded in the seed. The summary shows as soon as the section
        // is built, without any click.
        await(store.load(QStringLiteral("l_receptor_theory"), false));
        LessonQuizSection section(*store.state().value(), store);
        QVERIFY(section.summary()->isVisibleTo(&section));
        QVERIFY(visibleTexts(section.summary()).contains(QStringLiteral("1/2")));
        LessonQuizCard *wrong = section.cards().at(1); // picked B, C was right
        QCOMPARE(wrong->optionMark(1), QStringLiteral("xmark"));
        QCOMPARE(wrong->optionMark(2), QStringLiteral("checkmark"));
        QVERIFY(visibleTexts(wrong).contains(QStringLiteral("知识点 kp_receptor_props 已加入复习计划。")));
    }
};

ORVANE_TEST_MAIN(TestLessonQuiz)
#include "tst_lessonquiz.moc"

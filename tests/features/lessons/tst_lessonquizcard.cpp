/*
 * Exercises LessonQuizCard through its static helpers and a live widget: the letter labels for
 * option indices, the counter's visibility and its baseline against the prompt, the verdict and
 * review-note texts for an attempt result, and how options are coloured, marked and locked for a
 * given State. Each test builds a card from the item() fixture, then drives it with setState and
 * inspects buttons, shown texts or the static optionLook/optionFill pair. Picks reach the callback
 * passed to the constructor, so the tests count calls there to see whether the card let a click
 * through.
 */
#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/Organic.h"
#include "design/text/SelectableText.h"
#include "features/lessons/LessonQuizCard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Builds a quiz item with `options` labelled choices; more than 26 options reach the numeric label
// fallback. The knowledge point id matters: it is the review note's fallback when a result carries
// no knowledge point.
QuizItem item(int options = 4)
{
    QuizItem q;
    q.id = QStringLiteral("q1");
    q.knowledgePointId = QStringLiteral("kp_half_life");
    q.prompt = QStringLiteral("半衰期是？");
    std::vector<QString> labels;
    for (int i = 0; i < options; ++i)
        labels.push_back(QStringLiteral("选项 ") + QString::number(i));
    q.options = labels;
    return q;
}

// Each fixture must decode to an AttemptResult, since the optional is dereferenced directly.
AttemptResult result(const char *json)
{
    return *tryDecode<AttemptResult>(json);
}

} // namespace

// Lets QTest carry AttemptResult as a data column in verdicts_data.
Q_DECLARE_METATYPE(AttemptResult)

class TestLessonQuizCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letters_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first") << qint64(0) << "A";
        QTest::newRow("26th") << qint64(25) << "Z";
        // Past Z the label is the one-based number, so index 26 gives 27, and -1 gives 0 by the
        // same rule.
        QTest::newRow("27th") << qint64(26) << "27";
        QTest::newRow("negative") << qint64(-1) << "0";
    }
    void letters()
    {
        QFETCH(qint64, index);
        QTEST(LessonQuizCard::letter(index), "letter");
    }

    // The counter stands on the prompt's first baseline, not on its top edge.
    void counterOnThePromptsFirstBaseline()
    {
        LessonQuizCard card(item(), 1, 2, {});
        card.resize(520, 400);
        card.show();
        auto *counter = named<QLabel>(&card, QStringLiteral("quizCounter"));
        auto *prompt = named<SelectableText>(&card, QStringLiteral("quizPrompt"));
        QCOMPARE(prompt->toPlainText(), item().prompt);
        // Counter baseline: top of its contents rect in card coordinates plus its font ascent.
        const int counterBaseline =
            counter->mapTo(&card, counter->contentsRect().topLeft()).y() + counter->fontMetrics().ascent();
        const QTextLine firstLine = prompt->document()->firstBlock().layout()->lineAt(0);
        // Prompt baseline: the viewport origin in card coordinates plus the first layout line's y
        // and ascent, rounded.
        const int promptBaseline =
            prompt->viewport()->mapTo(&card, QPoint(0, 0)).y() + qRound(firstLine.y() + firstLine.ascent());
        // The counter's font is smaller, so aligning top edges would leave the baselines apart;
        // this keeps the test meaningful.
        QVERIFY(counter->fontMetrics().ascent() < qRound(firstLine.ascent()));
        // One pixel of slack covers the rounding of the fractional line metrics.
        QVERIFY2(std::abs(counterBaseline - promptBaseline) <= 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(counterBaseline).arg(promptBaseline)));
    }

    void counterOnlyForSeveralQuestions()
    {
        // With one question in total the counter stays hidden; from two on it reads index/total.
        LessonQuizCard single(item(), 1, 1, {});
        QVERIFY(!visibleTexts(&single).contains(QStringLiteral("1/1")));
        LessonQuizCard second(item(), 2, 2, {});
        QVERIFY(visibleTexts(&second).contains(QStringLiteral("2/2")));
        // The 27th option's accessible name uses the numeric label from letter(26), a full-width
        // colon, then its text.
        LessonQuizCard many(item(27), 1, 2, {});
        QCOMPARE(many.optionButton(26)->accessibleName(), QStringLiteral("27：选项 26"));
    }

    void verdicts_data()
    {
        QTest::addColumn<AttemptResult>("attempt");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("note"); // empty: none shown
        // A right answer joins mark, explanation and schedule reason into one verdict and shows no
        // review note.
        QTest::newRow("right") << result("{'attempt_id':'a','correct':true,'explanation':'E','knowledge_point':"
                                         "{'id':'kp','title':'半衰期','mastery':1,'next_review_at':'',"
                                         "'schedule_reason':'3 天后复习。'}}")
                               << "✓ 正确。E 3 天后复习。"
                               << "";
        // A wrong answer drops the schedule reason and adds a note naming the knowledge point's
        // title.
        QTest::newRow("wrong") << result("{'attempt_id':'a','correct':false,'explanation':'E','knowledge_point':"
                                         "{'id':'kp','title':'半衰期','mastery':1,'next_review_at':'',"
                                         "'schedule_reason':'3 天后复习。'}}")
                               << "✗ 再想想。E"
                               << "知识点 半衰期 已加入复习计划。";
        // Without a knowledge point the note falls back to the item's knowledgePointId.
        QTest::newRow("wrong, no knowledge point")
            << result("{'attempt_id':'a','correct':false,'explanation':'E'}") << "✗ 再想想。E"
            << "知识点 kp_half_life 已加入复习计划。";
        // An empty explanation leaves only the mark.
        QTest::newRow("right, bare") << result("{'attempt_id':'a','correct':true,'explanation':''}") << "✓ 正确。"
                                     << "";
    }
    void verdicts()
    {
        QFETCH(AttemptResult, attempt);
        QFETCH(QString, verdict);
        QFETCH(QString, note);
        LessonQuizCard card(item(), 1, 1, {});
        // State fields as used throughout: local pick, result, sending flag, failure text.
        card.setState({std::nullopt, attempt, false, std::nullopt});
        QCOMPARE(LessonQuizCard::feedback(attempt), verdict);
        const QStringList texts = shownTexts(&card);
        QVERIFY(texts.contains(verdict));
        // An empty note means no shown text may end with the review-plan suffix.
        if (note.isEmpty())
            QVERIFY(std::none_of(texts.cbegin(), texts.cend(),
                                 [](const QString &t) { return t.endsWith(QStringLiteral("已加入复习计划。")); }));
        else
            QVERIFY(texts.contains(note));
    }

    // Picking C when B is right: C stays in the accent colours with the cross, B turns green
    // with the check, the rest are plain, and nothing takes another click. A result restored
    // from the service without a local pick marks the same way.
    void wrongPickShowsTheRightOption_data()
    {
        QTest::addColumn<std::optional<qint64>>("picked");
        QTest::newRow("picked here") << std::optional<qint64>(2);
        QTest::newRow("restored") << std::optional<qint64>();
    }
    void wrongPickShowsTheRightOption()
    {
        QFETCH(std::optional<qint64>, picked);
        int picks = 0;
        // The callback only counts, so a zero at the end proves no click got through.
        LessonQuizCard card(item(), 1, 2, [&](qint64) { ++picks; });
        card.setState(
            {picked, result("{'attempt_id':'a','answer':2,'correct':false,'correct_answer':1}"), false, std::nullopt});
        const LessonQuizCard::State &state = card.state();
        // optionLook classifies an index against the state and optionFill maps that to a colour,
        // so colours are checked without painting.
        const auto fill = [&](int i) { return LessonQuizCard::optionFill(LessonQuizCard::optionLook(i, state)); };
        QCOMPARE(fill(2), Organic::accent200);
        QCOMPARE(card.optionMark(2), QStringLiteral("xmark"));
        QCOMPARE(fill(1), Organic::sage200);
        QCOMPARE(card.optionMark(1), QStringLiteral("checkmark"));
        // Options 0 and 3 were neither picked nor right.
        for (int i : {0, 3}) {
            QCOMPARE(fill(i), Organic::bg);
            QCOMPARE(card.optionMark(i), QString());
        }
        for (int i = 0; i < card.optionCount(); ++i) {
            QVERIFY(!card.optionButton(i)->isEnabled());
            // The card's own guard refuses the pick even where a button took the click.
            card.optionButton(i)->setEnabled(true);
            card.optionButton(i)->click();
        }
        QCOMPARE(picks, 0);
    }

    // In flight: the pick lit, every option closed, the sending line; a failure opens them again
    // under the store's text.
    void sendingAndFailure()
    {
        QList<qint64> picks;
        LessonQuizCard card(item(), 1, 1, [&](qint64 index) { picks << index; });
        // On an idle card a click reaches the callback at once, but the sending line waits for the
        // store's state.
        card.optionButton(1)->click();
        QCOMPARE(picks, QList<qint64>{1});
        QVERIFY(!visibleTexts(&card).contains(QStringLiteral("正在提交答案…")));

        // The in-flight state: pick 1, no result, sending.
        card.setState({1, std::nullopt, true, std::nullopt});
        QVERIFY(visibleTexts(&card).contains(QStringLiteral("正在提交答案…")));
        QCOMPARE(LessonQuizCard::optionFill(LessonQuizCard::optionLook(1, card.state())), Organic::accent200);
        QVERIFY(!card.optionButton(2)->isEnabled());
        card.optionButton(2)->setEnabled(true); // past the button: the card's guard refuses it
        card.optionButton(2)->click();
        QCOMPARE(picks, QList<qint64>{1});

        const QString failure = QStringLiteral("提交失败，请再选一次。（请求超时了，稍后再试一次。）");
        // The failure state clears the pick, so option 1 returns to the plain fill and every
        // option is enabled again.
        card.setState({std::nullopt, std::nullopt, false, failure});
        QVERIFY(shownTexts(&card).contains(failure));
        QVERIFY(!visibleTexts(&card).contains(QStringLiteral("正在提交答案…")));
        QCOMPARE(LessonQuizCard::optionFill(LessonQuizCard::optionLook(1, card.state())), Organic::bg);
        // No forced enabling this time: the button takes the click and the callback records the
        // new pick.
        card.optionButton(2)->click();
        QCOMPARE(picks, (QList<qint64>{1, 2}));
    }
};

ORVANE_TEST_MAIN(TestLessonQuizCard)
#include "tst_lessonquizcard.moc"

#include "app/AppDestination.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WheelTurn.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/OrganicFont.h"
#include "design/OutlineRow.h"
#include "design/RoundIconButton.h"
#include "design/SpacedText.h"
#include "design/text/SelectableText.h"
#include "features/CoursesTestSupport.h"
#include "features/lessons/LessonArticle.h"
#include "features/lessons/LessonQuizCard.h"
#include "features/lessons/LessonScreens.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "features/lessons/LessonView.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

void activate(QWidget &window)
{
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

std::vector<QString> postedHtml(StudyService &service, const QString &courseId)
{
    std::vector<QString> html;
    for (const Json &post :
         service.requestsTo(QStringLiteral("/courses/") + courseId + QStringLiteral("/notebook/append"), "POST"))
        html.push_back(QString::fromStdString(jsonFrom(post.at("body").get<std::string>()).at("html")));
    return html;
}

// Whether `text` is on show under `root`, in a label or as a whole selectable text.
bool showsText(QWidget *root, const QString &text)
{
    if (shows(root, text))
        return true;
    const QList<SelectableText *> texts = root->findChildren<SelectableText *>();
    return std::any_of(texts.begin(), texts.end(), [&](SelectableText *selectable) {
        return selectable->isVisibleTo(root) && selectable->toPlainText() == text;
    });
}

} // namespace

class TestLessonView : public SignedInServiceTest
{
    Q_OBJECT

    void answerLesson(const Json &lesson)
    {
        service->answer("GET", "lessons/" + lesson.at("id").get<std::string>(), 200, lesson);
    }

private Q_SLOTS:
    // The student opens the seeded lesson from the shell: "正在打开课节…", then the article with the
    // outline and the footer. A drag across both paragraphs of the summary and a click on
    // "＋ 加入科目笔记" quote them into the course's notebook.
    void selectionGoesToTheNotebook()
    {
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        ScreenRegistry screens;
        registerLessonScreens(screens); // the course page under the reader stays a placeholder
        MainSplitView split(session, shell, screens);
        split.resize(1400, 900);
        split.show();
        shell.select(AppDestination::Courses);
        shell.setPath(
            {DetailRoute::course(QStringLiteral("c_biochem")), DetailRoute::lesson(QStringLiteral("l_glycolysis"))});
        auto *reader = qobject_cast<LessonView *>(split.currentScreen());
        QVERIFY(reader);
        QVERIFY(shows(reader, QStringLiteral("正在打开课节…")));
        QVERIFY(settled(*reader));
        QVERIFY(!shows(reader, QStringLiteral("正在打开课节…")));
        QVERIFY(shows(reader, QStringLiteral("糖酵解与乳酸生成")));
        QCOMPARE(shownOf<OutlineRow>(reader->rail()).size(), 2);
        QVERIFY(shownWith<PillButton>(reader, QStringLiteral("上一节"))->isEnabled());
        QVERIFY(shownWith<PillButton>(reader, QStringLiteral("完成，去复习")));

        SelectableText *summary = reader->article()->summaryText();
        QVERIFY(summary && summary->isVisibleTo(reader));
        const QTextBlock first = summary->document()->begin();
        const QTextBlock last = summary->document()->lastBlock();
        QTextCursor at(summary->document());
        at.setPosition(first.position());
        const QPoint from = summary->cursorRect(at).center() + QPoint(1, 0);
        at.setPosition(last.position() + last.length() - 1);
        const QPoint to = summary->cursorRect(at).center() + QPoint(1, 0);
        QTest::mousePress(summary->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(summary->viewport(), to);
        QTest::mouseRelease(summary->viewport(), Qt::LeftButton, {}, to);
        const QString expected =
            QStringLiteral("糖酵解在细胞质中进行，一分子葡萄糖分解为两分子丙酮酸，净生成 2 分子 ATP。\n"
                           "缺氧时丙酮酸还原为乳酸，使 NAD+ 得以再生，糖酵解才能持续进行。");
        QCOMPARE(reader->selection(), expected);

        QTest::mouseClick(reader->article()->notebookButton(), Qt::LeftButton);
        QTRY_VERIFY(toasts.contains(QStringLiteral("已加入《生物化学》科目笔记")));
        QCOMPARE(postedHtml(*service, QStringLiteral("c_biochem")),
                 std::vector<QString>{QStringLiteral("<blockquote>") + expected + QStringLiteral("</blockquote>")});
        QCOMPARE(summary->selectedPlainText(), expected); // adding keeps the selection
    }

    // The button sends the summary while nothing (or only blanks) is selected, and a selection
    // trimmed.
    void buttonSendsSelectionOrSummary()
    {
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        LessonView view(halfLife, session, shell);
        view.resize(1280, 900);
        view.show();
        QVERIFY(settled(view));
        PillButton *button = view.article()->notebookButton();
        view.setSelection(QStringLiteral(" \n "));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(postedHtml(*service, QStringLiteral("c_pharmacology")).size(), std::size_t(1));

        SelectableText *summary = view.article()->summaryText();
        QTextCursor cursor(summary->document());
        cursor.setPosition(0);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        summary->setTextCursor(cursor);
        view.setSelection(QStringLiteral("\n  ") + view.selection() + QStringLiteral(" \n"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(postedHtml(*service, QStringLiteral("c_pharmacology")).size(), std::size_t(2));
        QCOMPARE(
            postedHtml(*service, QStringLiteral("c_pharmacology")),
            (std::vector<QString>{
                QStringLiteral("<blockquote>恒比消除的规律、半衰期的意义以及多次给药后的稳态血药浓度。</blockquote>"),
                QStringLiteral("<blockquote>恒比消除的规律</blockquote>")}));
        QCOMPARE(summary->selectedPlainText(), QStringLiteral("恒比消除的规律"));
    }

    // A failed load shows the error; its retry forces the load. The store may change while the
    // student presses "重试" (the screen is drawn again): the press still ends in a retry. The
    // reader has a window's size: unsized, its article column was a hundred pixels wide and the
    // card's button was crushed to a few pixels, too few at times for the press to land on it.
    void failedLoadRetries()
    {
        service->fail("GET", "lessons/l_pk_halflife", 503);
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(1280, 900);
        view.show();
        QTRY_COMPARE(shownOf<ErrorState>(&view).size(), 1);
        QPushButton *retry = shownOf<ErrorState>(&view).front()->retryButton();
        QTest::mousePress(retry, Qt::LeftButton);
        Q_EMIT view.store()->changed();
        QTest::mouseRelease(retry, Qt::LeftButton);
        // The failed state may stand until the retry's answer arrives, so wait for the loaded
        // state itself rather than for the first settled one. A busy machine (the whole suite
        // under the sanitizers) has taken longer than the default wait; should it fail, the
        // message says how far the retry got.
        QTRY_VERIFY2_WITH_TIMEOUT(
            view.store()->state().isLoaded() && view.article(),
            qPrintable(QStringLiteral("state %1, %2 lesson requests")
                           .arg(view.store()->state().isFailed()    ? view.store()->state().message()
                                : view.store()->state().isLoading() ? QStringLiteral("loading")
                                                                    : QStringLiteral("other"))
                           .arg(service->requestsTo(QStringLiteral("/lessons/l_pk_halflife")).size())),
            20000);
        QCOMPARE(service->requestsTo(QStringLiteral("/lessons/l_pk_halflife")).size(), std::size_t(2));
    }

    // 1021 wide: rail, article and panel column; 1020: no column, and the article's toggle (or
    // Ctrl+Shift+I) opens the overlay. The overlay flag outlives a widening.
    void narrowBelowTheThreshold()
    {
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(1021, 800);
        view.show();
        QVERIFY(settled(view));
        QVERIFY(!view.isNarrow());
        QVERIFY(view.panelColumn()->isVisibleTo(&view));
        QVERIFY(!view.article()->assistantToggle()->isVisibleTo(&view));

        view.resize(1020, 800);
        QVERIFY(view.isNarrow());
        QVERIFY(!view.panelColumn()->isVisibleTo(&view));
        QVERIFY(!view.panelOverlay()->isVisibleTo(&view));
        RoundIconButton *toggle = view.article()->assistantToggle();
        QVERIFY(toggle->isVisibleTo(&view));
        QCOMPARE(toggle->toolTip(), QStringLiteral("打开 Orvane Intelligence"));

        activate(view);
        QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(view.panelOverlayVisible());
        QVERIFY(view.panelOverlay()->isVisibleTo(&view));
        QCOMPARE(toggle->toolTip(), QStringLiteral("收起 Orvane Intelligence"));
        QCOMPARE(toggle->background(), Organic::text);

        view.resize(1200, 800);
        QVERIFY(!view.panelOverlay()->isVisibleTo(&view));
        QVERIFY(view.panelColumn()->isVisibleTo(&view));
        view.resize(900, 800);
        QVERIFY(view.panelOverlay()->isVisibleTo(&view));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!view.panelOverlayVisible());
        QVERIFY(!view.panelOverlay()->isVisibleTo(&view));

        // The panel factory builds one panel per container as it comes into view.
        int built = 0;
        view.setPanelFactory([&](const LessonView::PanelContext &context, QWidget *parent) {
            ++built;
            auto *panel = new QWidget(parent);
            panel->setObjectName(context.onClose ? QStringLiteral("overlayPanel") : QStringLiteral("columnPanel"));
            [&] { QCOMPARE(context.courseId, std::optional<QString>(QStringLiteral("c_pharmacology"))); }();
            return panel;
        });
        view.setPanelOverlayVisible(true);
        QCOMPARE(built, 1);
        QVERIFY(view.panelOverlay()->findChild<QWidget *>(QStringLiteral("overlayPanel")));
        view.resize(1300, 800);
        QCOMPARE(built, 2);
        QVERIFY(view.panelColumn()->findChild<QWidget *>(QStringLiteral("columnPanel")));
    }

    // The overlay slides in from the trailing edge as it fades in, and out as it fades; the panel
    // that leaves is gone at once, only its picture slides.
    void overlaySlidesAndFades()
    {
        AnimationClock clock;
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(900, 700);
        view.show();
        QVERIFY(settled(view));
        const int resting = view.width() - LessonView::panelWidth;

        view.setPanelOverlayVisible(true);
        clock.advanceBy(std::chrono::milliseconds(LessonView::overlayAnimationMs / 2));
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(view.panelOverlay()->graphicsEffect());
        QVERIFY(fade);
        QVERIFY(fade->opacity() > 0.2 && fade->opacity() < 1);
        QVERIFY(view.panelOverlay()->x() > resting && view.panelOverlay()->x() < view.width());
        clock.settle();
        QCOMPARE(view.panelOverlay()->x(), resting);
        QVERIFY(!view.panelOverlay()->graphicsEffect());

        view.setPanelOverlayVisible(false);
        QVERIFY(!view.panelOverlay()->isVisibleTo(&view));
        QWidget *picture = nullptr;
        for (QWidget *child : view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(&view) && child->x() == resting && child->width() == LessonView::panelWidth)
                picture = child;
        }
        QVERIFY(picture);
        QPointer<QWidget> leaving(picture);
        clock.advanceBy(std::chrono::milliseconds(LessonView::overlayAnimationMs / 2));
        QVERIFY(leaving && leaving->x() > resting);
        clock.settle();
        QTRY_VERIFY(!leaving);

        // Closed again while it is still coming in: it goes at once, with nothing left behind.
        view.setPanelOverlayVisible(true);
        clock.advanceBy(std::chrono::milliseconds(50));
        view.setPanelOverlayVisible(false);
        QVERIFY(!view.panelOverlay()->isVisibleTo(&view));
        QVERIFY(!view.panelOverlay()->graphicsEffect());
        clock.settle();
        view.setPanelOverlayVisible(true);
        clock.settle();
        QCOMPARE(view.panelOverlay()->x(), resting);
    }

    // The footer: no previous lesson on the first, "完成，去复习" to the review on the last; a row
    // replaces the top route alone and the open lesson's row does nothing.
    void movesBetweenLessons()
    {
        Session session;
        ShellStore shell;
        shell.select(AppDestination::Courses);
        const std::vector<DetailRoute> path{DetailRoute::course(QStringLiteral("c_pharmacology")),
                                            DetailRoute::lesson(halfLife)};
        shell.setPath(path);
        LessonView view(halfLife, session, shell);
        view.resize(1280, 900);
        view.show();
        QVERIFY(settled(view));
        QVERIFY(!shownWith<PillButton>(&view, QStringLiteral("上一节"))->isEnabled());
        QVERIFY(shownWith<PillButton>(&view, QStringLiteral("下一节")));
        const auto rows = shownOf<OutlineRow>(view.rail());
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0]->isActive());
        QTest::mouseClick(rows[0], Qt::LeftButton);
        QCOMPARE(shell.path(), path);
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(shell.path(), (std::vector<DetailRoute>{DetailRoute::course(QStringLiteral("c_pharmacology")),
                                                         DetailRoute::lesson(receptors)}));

        // The shell hands the new id over: same store, no second course request. The outline keeps
        // its rows (the one clicked keeps its hover and focus) and marks the new lesson open.
        const QList<QPointer<OutlineRow>> kept(rows.begin(), rows.end());
        view.showLesson(receptors);
        QTRY_VERIFY(view.store()->state().isLoaded() && view.store()->state().value()->id == receptors);
        QTRY_VERIFY(shownWith<PillButton>(&view, QStringLiteral("完成，去复习")));
        QVERIFY(kept[0] && kept[1]);
        QCOMPARE(shownOf<OutlineRow>(view.rail()), (QList<OutlineRow *>{kept[0], kept[1]}));
        QVERIFY(!kept[0]->isActive() && kept[1]->isActive());
        QCOMPARE(service->requestsTo(QStringLiteral("/courses/c_pharmacology")).size(), std::size_t(1));
        QVERIFY(shownWith<PillButton>(&view, QStringLiteral("上一节"))->isEnabled());
        QTest::mouseClick(shownWith<PillButton>(&view, QStringLiteral("完成，去复习")), Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Review);
        QVERIFY(shell.path().empty());
    }

    // Each answered quiz item raises the lesson's progress where the reader shows it: the open
    // lesson's row in the outline and the article's "本课进度", up to done.
    void progressFollowsTheQuiz()
    {
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(1280, 900);
        view.show();
        QVERIFY(settled(view));
        const QList<LessonQuizCard *> cards = view.article()->findChildren<LessonQuizCard *>();
        QCOMPARE(cards.size(), 3);
        OutlineRow *row = shownOf<OutlineRow>(view.rail()).front();
        QVERIFY(row->isActive());
        auto *label = view.article()->findChild<QLabel *>(QStringLiteral("lessonProgress"));
        QVERIFY(label);

        QList<qint64> seen{view.store()->progress()};
        for (LessonQuizCard *card : cards) {
            card->optionButton(0)->click();
            QTRY_VERIFY_WITH_TIMEOUT(view.store()->submitting().empty(), 20000);
            const qint64 progress = view.store()->progress();
            seen << progress;
            QCOMPARE(label->text(), QString::number(progress) + u'%');
            QCOMPARE(label->accessibleName(), QStringLiteral("本课进度 ") + QString::number(progress) + u'%');
            QVERIFY2(row->accessibleName().endsWith(progress >= 100 ? QStringLiteral("已完成")
                                                                    : QString::number(progress) + u'%'),
                     qPrintable(row->accessibleName()));
        }
        QCOMPARE(seen.last(), qint64(100));
        QVERIFY(seen[1] > seen[0] || seen[0] >= 34);
        QCOMPARE(row->badge(), OutlineRow::Badge::Done);
        QCOMPARE(shownOf<OutlineRow>(view.rail()).front(), row);
    }

    // The footer stands while the quiz is answered: the button that holds the keyboard focus
    // keeps it through the result.
    void footerKeepsItsFocusThroughTheQuiz()
    {
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(1280, 900);
        view.show();
        activate(view);
        QVERIFY(settled(view));
        const QPointer<PillButton> next = shownWith<PillButton>(&view, QStringLiteral("下一节"));
        QVERIFY(next);
        next->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), next.data());

        view.article()->findChildren<LessonQuizCard *>().front()->optionButton(0)->click();
        QTRY_VERIFY_WITH_TIMEOUT(view.store()->submitting().empty(), 20000);
        QCOMPARE(view.store()->results().size(), std::size_t(1));
        QVERIFY(next);
        QCOMPARE(QApplication::focusWidget(), next.data());
    }

    // "返回课程" (and Ctrl+[) leads to the course page alone, or to the course list when there is
    // neither a lesson nor a course.
    void backToCourse()
    {
        Session session;
        ShellStore shell;
        shell.select(AppDestination::Home);
        shell.setPath({DetailRoute::lesson(halfLife)});
        LessonView view(halfLife, session, shell);
        view.show();
        QVERIFY(settled(view));
        activate(view);
        QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QCOMPARE(shell.path(), std::vector<DetailRoute>{DetailRoute::course(QStringLiteral("c_pharmacology"))});

        service->answer("GET", "lessons/l_missing", 404, {{"detail", "lesson_not_found"}});
        shell.setPath({DetailRoute::lesson(QStringLiteral("l_missing"))});
        LessonView lost(QStringLiteral("l_missing"), session, shell);
        lost.show();
        QTRY_VERIFY(lost.store()->state().isFailed());
        QTest::mouseClick(shownWith<PillButton>(lost.rail(), QStringLiteral("返回课程")), Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QVERIFY(shell.path().empty());
    }

    // While the course loads the rail names the lesson's own course and waits for the outline.
    void railWhileTheCourseLoads()
    {
        service->hold("GET", "courses/c_pharmacology", "course");
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.show();
        QTRY_VERIFY(view.article());
        QTRY_COMPARE(service->heldCount("course"), 1);
        QVERIFY(!view.store()->course());
        QVERIFY(shows(view.rail(), QStringLiteral("课程")));
        QVERIFY(shows(view.rail(), QStringLiteral("药理学")));
        QVERIFY(shows(view.rail(), QStringLiteral("正在载入课程目录…")));
        QCOMPARE(child<SpacedText>(view.rail(), QStringLiteral("railCourseTitle"))->lineSpacing(), 3.0);
        service->release("course");
        QTRY_VERIFY(view.store()->course());
        QVERIFY(shows(view.rail(), QStringLiteral("PHAR301")));
        QVERIFY(!shows(view.rail(), QStringLiteral("正在载入课程目录…")));
    }

    // Ctrl and the wheel over the lesson's title, down then up, leave its type and height as they
    // were, and the wheel goes on to the article's scroll as it does without Ctrl.
    void titleKeepsItsTypeUnderTheWheel()
    {
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.resize(1400, 500);
        view.show();
        QVERIFY(settled(view));
        auto *title = child<SelectableText>(view.article(), QStringLiteral("lessonTitle"));
        QVERIFY(title && title->isVisibleTo(&view));
        const auto typeOf = [title] {
            const QFont font = title->document()->defaultFont();
            return font.families().join(QLatin1Char(',')) + QLatin1Char('/') + QString::number(font.pointSizeF()) +
                   QLatin1Char('/') + QString::number(font.weight());
        };
        const QString type = typeOf();
        const int height = title->height();
        QCOMPARE(title->document()->defaultFont().pointSizeF(), OrganicFont::heading(40).pointSizeF());

        const struct
        {
            int delta;
            Qt::KeyboardModifiers modifiers;
        } turns[] = {{-120, Qt::ControlModifier}, {120, Qt::ControlModifier}, {-120, Qt::NoModifier}};
        for (const auto &turn : turns) {
            QWidget *taker = turnWheel(title->viewport(), QPoint(20, 10), turn.delta, turn.modifiers);
            QCOMPARE(typeOf(), type);
            QCOMPARE(title->height(), height);
            QVERIFY(taker && taker != title->viewport());
            QVERIFY(qobject_cast<QScrollArea *>(taker->parentWidget()));
        }
    }

    // What the article shows of a lesson.
    void article_data()
    {
        QTest::addColumn<QByteArray>("lesson");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QByteArray head = "{'id':'l_made','course_id':'c_pharmacology','title':'标题'";
        const QByteArray quiz3 = ",'quiz':[{'id':'a','knowledge_point_id':'k','prompt':'p'},"
                                 "{'id':'b','knowledge_point_id':'k','prompt':'p'},"
                                 "{'id':'c','knowledge_point_id':'k','prompt':'p'}]";
        QTest::newRow("defaults") << jq(head + "}")
                                  << QStringList{"15 分钟阅读", "0 个知识点", "这一节还没有正文内容。"}
                                  << QStringList{"关键知识点"};
        QTest::newRow("points counted from the quiz")
            << jq(head + ",'duration_min':8" + quiz3 + "}") << QStringList{"8 分钟阅读", "3 个知识点"} << QStringList{};
        QTest::newRow("an empty point list counts 0") << jq(head + ",'knowledge_points':[]" + quiz3 + "}")
                                                      << QStringList{"0 个知识点"} << QStringList{"关键知识点"};
        QTest::newRow("source kind") << jq(head + ",'source_name':'讲义.pptx'}") << QStringList{"PPTX 来自 Moodle"}
                                     << QStringList{};
        QTest::newRow("an empty summary with sections")
            << jq(head + ",'summary':'','content':{'sections':[{'heading':'h'}]}}") << QStringList{}
            << QStringList{"这一节还没有正文内容。"};
        QTest::newRow("first point, title without explanation")
            << jq(head + ",'knowledge_points':[{'id':'k1','title':'第一点'},{'id':'k2','title':'第二点'}]}")
            << QStringList{"关键知识点", "第一点", "2 个知识点"} << QStringList{"第二点"};
    }

    void article()
    {
        QFETCH(QByteArray, lesson);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        answerLesson(parseJson(lesson));
        Session session;
        ShellStore shell;
        LessonView view(QStringLiteral("l_made"), session, shell);
        view.show();
        QVERIFY(settled(view));
        for (const QString &text : shown)
            QVERIFY2(showsText(view.article(), text), qPrintable(text));
        for (const QString &text : notShown)
            QVERIFY2(!showsText(view.article(), text), qPrintable(text));
    }

    void sourceKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("pptx") << "讲义.pptx"
                              << "PPTX";
        QTest::newRow("trailing dot, upper case") << "a.PDF."
                                                  << "PDF";
        QTest::newRow("other extension") << "notes.key"
                                         << "课件";
        QTest::newRow("no extension") << "README"
                                      << "课件";
        QTest::newRow("only a dot") << "."
                                    << "课件";
    }

    void sourceKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(LessonArticle::sourceKind(name), kind);
    }
};

ORVANE_TEST_MAIN(TestLessonView)
#include "tst_lessonview.moc"

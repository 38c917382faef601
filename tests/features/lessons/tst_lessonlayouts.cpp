#include "app/ShellStore.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "design/CollapsedSection.h"
#include "design/media/Figure.h"
#include "design/media/FigureSheet.h"
#include "design/media/RemoteImage.h"
#include "design/media/ZoomCanvas.h"
#include "features/lessons/LessonArticle.h"
#include "features/lessons/LessonQuizCard.h"
#include "features/lessons/LessonQuizSection.h"
#include "features/lessons/LessonSectionList.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "features/lessons/LessonView.h"
#include "network/Session.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

namespace {

constexpr int loadLimitMs = 20000;

// Unlike settled(), the outline is not waited for: these tests read the article alone.
bool articleSettled(LessonView &view)
{
    return QTest::qWaitFor(
        [&] {
            const LessonStore *store = view.store();
            return (store->state().isLoaded() && view.article()) || store->state().isFailed();
        },
        loadLimitMs);
}

bool loaded(const Figure *figure)
{
    return QTest::qWaitFor([&] { return figure->image()->phase() != RemoteImage::Phase::Loading; }, loadLimitMs);
}

} // namespace

// The seeded lesson l_tablet_coating read end to end against the local service: an original
// page, a knowledge unit with full and compact block figures (one linked outside the storage
// host), a plain section with a figure after it, two folded pages and a two-question quiz.
class TestLessonLayouts : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheLaidOutLesson()
    {
        Session session;
        ShellStore shell;
        LessonView view(QStringLiteral("l_tablet_coating"), session, shell);
        view.resize(1280, 900);
        view.show();
        QVERIFY(articleSettled(view));
        QVERIFY(view.store()->state().isLoaded());

        auto *list = view.article()->findChild<LessonSectionList *>();
        QVERIFY(list);
        QCOMPARE(list->sections().size(), std::size_t(5));
        LessonSectionView *page = list->sections().at(0);
        QVERIFY(page->pageFigure());
        QVERIFY(!page->trailingFigure());
        QCOMPARE(page->pageFigure()->caption(), QStringLiteral("第五章 片剂.pdf · 第 12 页原图"));

        LessonSectionView *unit = list->sections().at(1);
        QVERIFY(!unit->text());
        QCOMPARE(unit->blocks().size(), std::size_t(3));
        QVERIFY(!unit->blocks().at(0).figure->isCompact());
        QVERIFY(unit->blocks().at(1).figure->isCompact());
        Figure *elsewhere = unit->blocks().at(2).figure; // linked through localhost
        QVERIFY(elsewhere->isCompact());
        QVERIFY(!elsewhere->button()->isEnabled());

        LessonSectionView *plain = list->sections().at(2);
        QVERIFY(plain->text());
        QVERIFY(plain->trailingFigure());
        QVERIFY(!plain->pageFigure());

        QCOMPARE(list->card(3)->title(), QStringLiteral("附录 · 原课件，点击展开"));
        QCOMPARE(list->card(4)->title(), QStringLiteral("非教学页 · 原课件，点击展开"));
        QVERIFY(!list->card(3)->isOpen() && !list->card(4)->isOpen());

        // The figure opens the sheet; Ctrl with the wheel zooms it; Esc closes it.
        Figure *figure = page->pageFigure();
        QVERIFY(loaded(figure));
        QCOMPARE(figure->image()->phase(), RemoteImage::Phase::Loaded);
        QTest::mouseClick(figure->button(), Qt::LeftButton);
        QPointer<FigureSheet> sheet = figure->sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->caption(), QStringLiteral("第五章 片剂.pdf · 第 12 页原图 · 包衣片剖面"));
        ZoomCanvas *canvas = sheet->canvas();
        QWheelEvent wheel(QPointF(200, 200), canvas->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, 240), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &wheel);
        QVERIFY(canvas->model().scale() > 1);
        QVERIFY(canvas->percentLabel()->text() != QStringLiteral("100%"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);

        // Nothing was ever asked of the host outside the storage domain.
        for (const Json &entry : service->log())
            QVERIFY(entry.value("path", std::string()).find("figure-2") == std::string::npos);

        // A wrong pick is marked against the right option the service names.
        auto *quiz = view.article()->findChild<LessonQuizSection *>();
        QVERIFY(quiz);
        QCOMPARE(quiz->cards().size(), std::size_t(2));
        LessonQuizCard *card = quiz->cards().front();
        QTest::mouseClick(card->optionButton(0), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view.store()->results().contains(QStringLiteral("q_tc_1")), loadLimitMs);
        QCOMPARE(card->optionMark(0), QStringLiteral("xmark"));
        QCOMPARE(card->optionMark(2), QStringLiteral("checkmark"));
        QCOMPARE(service->requestsTo(QStringLiteral("/lessons/l_tablet_coating/quiz-attempts"), "POST").size(),
                 std::size_t(1));
    }
};

ORVANE_TEST_MAIN(TestLessonLayouts)
#include "tst_lessonlayouts.moc"

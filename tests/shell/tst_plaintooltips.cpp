/*
 * Checks that text coming from the service reaches tooltips literally and is never rendered as
 * rich text. setUpCase builds one hostile string per case: an img tag pointing at a tall picture,
 * followed by a character. Each data row puts that string into one widget. It is either a course
 * card, a published-lesson card, or part of a home view that homeWith loads over a rewritten
 * dashboard. hover then raises a tooltip the way a mouse would and reads the label Qt shows.
 * setUpTest makes a fresh session, shell and clock for each row, and tearDownTest destroys the
 * screen before them.
 */
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "design/SubjectTone.h"
#include "design/text/ClampedText.h"
#include "features/agent/CourseAgentPublishedCard.h"
#include "features/courses/CourseGridCard.h"
#include "features/home/HomeMoodleCard.h"
#include "features/home/HomeStore.h"
#include "features/home/HomeView.h"
#include "features/home/HomeWeekCard.h"
#include "network/APIClient.h"
#include "network/Session.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <functional>

// Tooltips that carry a name or a message of the service, each hovered as a person would. Qt
// shows a tooltip in a label that guesses rich text, so such a text must arrive escaped.
class TestPlainToolTips : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Built once per case in setUpCase; if a label interpreted it as markup, it would display the
    // 400-pixel picture.
    QString hostile;
    std::unique_ptr<Session> session;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ManualSleepClock> sleepClock;
    // Owns the widget under test; each row's reset frees the previous row's widget.
    std::unique_ptr<QWidget> screen;

    // The home screen over a dashboard whose next lesson, week label and Moodle message are
    // `text`, loaded from the service.
    HomeView *homeWith(const QString &text)
    {
        // Starts from the service's real dashboard so only the fields set below differ and the
        // rest still parses as a valid dashboard.
        const QByteArray seeded = await(APIClient::shared().data(Endpoint{QStringLiteral("dashboard")}));
        Json dashboard = parseJson(seeded);
        dashboard["next_lesson"]["title"] = text.toStdString();
        dashboard["week"]["days"][0]["label"] = text.toStdString();
        // The week bar's tooltip suffix " 复习 0 次" in the data rows depends on this count.
        dashboard["week"]["days"][0]["attempts"] = 0;
        dashboard["moodle"]["job"] = {{"state", "failed"}, {"message", text.toStdString()}};
        // Every later GET of the dashboard gets this answer, so a reload by the home view still
        // carries the hostile text.
        service->answer("GET", "dashboard", 200, dashboard, {.times = StudyService::untilCleared});
        auto *view = new HomeView(*session, *shell, *sleepClock);
        screen.reset(view);
        view->resize(1280, 900);
        view->show();
        // QTRY_VERIFY returns from the enclosing function on failure, so it runs inside a void
        // lambda here because this function returns a pointer.
        [&] { QTRY_VERIFY(view->store().state().isLoaded()); }();
        return view;
    }

    // What the tooltip label shows, as a person reads it, and its height.
    static std::pair<QString, int> hover(QWidget *widget)
    {
        QToolTip::hideText();
        // (2, 2) lies just inside the widget's top-left corner, so the help event targets the
        // widget itself.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        QLabel *tip = nullptr;
        [&] {
            QTRY_VERIFY(QToolTip::isVisible());
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // Qt's tooltip label is a top-level widget found only by this object name.
                if (top->objectName() == u"qtooltip_label" && top->isVisible())
                    tip = qobject_cast<QLabel *>(top);
            }
            QVERIFY(tip);
        }();
        // A failed QVERIFY inside the lambda has already failed the test; the empty pair just ends
        // this function.
        if (!tip)
            return {};
        QTextDocument shown;
        // Mirrors the label's own choice between plain text and HTML, so an interpreted img tag
        // would not read back as written.
        if (tip->textFormat() == Qt::PlainText || !Qt::mightBeRichText(tip->text()))
            shown.setPlainText(tip->text());
        else
            shown.setHtml(tip->text());
        return {shown.toPlainText(), tip->sizeHint().height()};
    }

    void setUpCase() override
    {
        ReduceMotion::setOn(true);
        folder = std::make_unique<QTemporaryDir>();
        // A picture far taller than any line of text: shown, it would make the tooltip as tall.
        const QString picture = folder->filePath(QStringLiteral("tall.png"));
        // At 400 pixels tall, a shown picture would push the tooltip far past the 100-pixel bound
        // checked at the end.
        QImage tall(40, 400, QImage::Format_RGB32);
        tall.fill(Qt::red);
        QVERIFY(tall.save(picture));
        // The folder member keeps the temporary directory, and so the picture, alive for the whole
        // case.
        hostile = QStringLiteral("<img src=\"") + picture + QStringLiteral("\">名");
    }

    void setUpTest() override
    {
        HomeStore::clearLastDashboard();
        sleepClock = std::make_unique<ManualSleepClock>();
        session = std::make_unique<Session>();
        shell = std::make_unique<ShellStore>();
        await(session->bootstrap());
        QCOMPARE(session->phase(), Session::Phase::ready());
    }

    void tearDownTest() override
    {
        QToolTip::hideText();
        // Views hold references to the shell and session, so the screen goes first, and posted
        // deletions are flushed before those are destroyed.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        session.reset();
    }

private Q_SLOTS:
    void serviceTextShowsAsWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        // The prefix and suffix are what each widget adds around the service's text in its
        // tooltip, e.g. "进入 " + name for the course card.
        QTest::newRow("course card") << "course"
                                     << "进入 "
                                     << "";
        QTest::newRow("resume button") << "resume"
                                       << ""
                                       << "";
        QTest::newRow("published lesson") << "published"
                                          << ""
                                          << "";
        QTest::newRow("Moodle message") << "moodle"
                                        << ""
                                        << "";
        QTest::newRow("week bar") << "week"
                                  << "周"
                                  << " 复习 0 次";
    }

    void serviceTextShowsAsWritten()
    {
        QFETCH(QString, where);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);

        QWidget *hovered = nullptr;
        if (where == u"course") {
            Course course;
            course.id = QStringLiteral("c1");
            course.name = hostile;
            auto *card = new CourseGridCard(course, SubjectTone::at(0), {});
            screen.reset(card);
            hovered = card;
        } else if (where == u"published") {
            auto *card = new CourseAgentPublishedCard(*shell);
            screen.reset(card);
            card->setLesson({QStringLiteral("l1"), hostile});
            // The tooltip belongs to the title text, not to the card around it.
            hovered = card->titleText();
        } else {
            HomeView *view = homeWith(hostile);
            if (where == u"resume")
                hovered = view->findChild<QWidget *>(QStringLiteral("homeContinueButton"));
            else if (where == u"moodle")
                hovered = view->findChild<HomeMoodleCard *>();
            else
                hovered = view->findChild<HomeWeekCard *>()->columns()[0];
        }
        QVERIFY(hovered);
        screen->show();
        // The tooltip is only raised once the window is actually exposed.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));

        const auto [text, height] = hover(hovered);
        QCOMPARE(text, prefix + hostile + suffix);
        // One line of text, no picture.
        QVERIFY2(height < 100, qPrintable(QString::number(height)));
    }
};

ORVANE_TEST_MAIN(TestPlainToolTips)
#include "tst_plaintooltips.moc"

/*
 * Checks the small inbox controls on their own, without the study service: the round compose
 * button, the tab pill, the thread row and the avatar factory. Hover is driven by setting the
 * control's `HoverState` child directly, and an `AnimationClock` lets a test sample an easing
 * colour at exact moments. `ReduceMotion` is a global switch, so the test that sets it turns it
 * back off at its end for the tests after it.
 */
#include "app/ReduceMotion.h"
#include "common/AnimationClock.h"
#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/Avatar.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "features/messages/DMAvatar.h"
#include "features/messages/DMCircleButton.h"
#include "features/messages/DMTabPill.h"
#include "features/messages/DMThreadRow.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The small controls the inbox column and the conversation are built from.
class TestDMInboxParts : public QObject
{
    Q_OBJECT

    static std::unique_ptr<DMCircleButton> composeButton()
    {
        // A 38-unit compose button whose fill is accent and whose fill under the pointer is
        // accent600, as the two button tests confirm.
        return std::make_unique<DMCircleButton>(QStringLiteral("square.and.pencil"), 38, Organic::accent,
                                                Organic::accent600, Qt::white, Organic::shadowMd,
                                                QStringLiteral("新消息 (Ctrl+N)"));
    }

private Q_SLOTS:
    // Disabled: dimmed, flat, the same fill under the pointer, and no action.
    void disabledCircleButton()
    {
        auto button = composeButton();
        QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
        button->setEnabled(false);
        // A disabled button is drawn at 0.45 opacity and without a shadow.
        QCOMPARE(button->opacity(), 0.45);
        QVERIFY(!button->castsShadow());
        button->findChild<HoverState *>()->setHovering(true);
        // Hover changes nothing while disabled: the fill stays accent.
        QCOMPARE(button->currentBackground(), Organic::accent);
        button->click();
        QCOMPARE(clicked.count(), 0);
    }

    void enabledCircleButton()
    {
        auto button = composeButton();
        QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
        QCOMPARE(button->opacity(), 1.0);
        QVERIFY(button->castsShadow());
        // The icon is 42% of the diameter: 38 × 0.42 = 15.96.
        QCOMPARE(button->iconSize(), 38 * 0.42);
        QCOMPARE(button->toolTip(), QStringLiteral("新消息 (Ctrl+N)"));
        button->findChild<HoverState *>()->setHovering(true);
        // QTRY because the hover fill reaches accent600 over time rather than at once.
        QTRY_COMPARE(button->currentBackground(), Organic::accent600);
        button->click();
        QCOMPARE(clicked.count(), 1);
    }

    void tabPill()
    {
        DMTabPill requests(QStringLiteral("消息请求"), 3);
        DMTabPill all(QStringLiteral("全部消息"), 0, true);
        QCOMPARE(requests.accessibleName(), QStringLiteral("消息请求，3 条"));
        QCOMPARE(all.accessibleName(), QStringLiteral("全部消息"));
        // Width with "3" shown, compared after the count drops to 0 to prove the count takes space
        // only when nonzero.
        const int withCount = requests.sizeHint().width();
        requests.setCount(0);
        QCOMPARE(requests.accessibleName(), QStringLiteral("消息请求"));
        QVERIFY(requests.sizeHint().width() < withCount);

        // Under the pointer an off pill darkens; an on pill keeps its ink.
        QCOMPARE(requests.fillColor(), Organic::neutral100);
        requests.findChild<HoverState *>()->setHovering(true);
        QCOMPARE(requests.fillColor(), Organic::neutral200);
        all.findChild<HoverState *>()->setHovering(true);
        // An on pill under the pointer keeps the text colour as its fill.
        QCOMPARE(all.fillColor(), Organic::text);

        // The chip reports a click and leaves the choice to its owner.
        QSignalSpy clicked(&requests, &QAbstractButton::clicked);
        requests.click();
        QCOMPARE(clicked.count(), 1);
        // The click does not turn the pill on; its owner decides which tab is on.
        QVERIFY(!requests.isOn());
    }

    void threadRowSelection_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    // A row becoming the open conversation is selected for screen readers; its tint eases in
    // over 0.2 s, or comes at once when motion is reduced.
    void threadRowSelection()
    {
        QFETCH(bool, reduceMotion);
        AnimationClock clock;
        ReduceMotion::setOn(reduceMotion);
        InboxThread thread;
        thread.thread.id = QStringLiteral("t1");
        DMThreadRow row(thread, std::nullopt, false);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&row);
        QVERIFY(accessible);
        QVERIFY(!accessible->state().selected);
        row.setActive(true);
        QVERIFY(accessible->state().selected);
        // At 100 ms the row is fully tinted only with reduced motion; otherwise it is partway,
        // with some alpha already.
        clock.advanceBy(std::chrono::milliseconds(100));
        const QColor midway = row.fillColor();
        QCOMPARE(midway == Organic::accent100, reduceMotion);
        if (!reduceMotion)
            QVERIFY(midway.alpha() > 0);
        // At 250 ms, past the 0.2 s ease, both cases end on accent100.
        clock.advanceBy(std::chrono::milliseconds(150));
        QCOMPARE(row.fillColor(), Organic::accent100);
        // Restores the global switch so later tests run with motion.
        ReduceMotion::setOn(false);
    }

    // The name (with the time beside it) and the preview stand as one block centred on the
    // avatar.
    void threadRowTextsCentreOnTheAvatar()
    {
        InboxThread thread;
        thread.thread.id = QStringLiteral("t1");
        DMThreadRow row(thread, std::nullopt, false);
        // Falls back to the size hint's height when `heightForWidth` gives no positive height.
        row.resize(320, row.heightForWidth(320) > 0 ? row.heightForWidth(320) : row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QString off = offCentre(child<QWidget>(&row, QStringLiteral("dmAvatar")),
                                      {child<ClampedText>(&row, QStringLiteral("dmRowName")),
                                       child<ClampedText>(&row, QStringLiteral("dmRowPreview"))},
                                      3, &row);
        // `offCentre` returns an empty string when the texts sit centred on the avatar, otherwise
        // a description for the failure message.
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    // The AI correspondent's mark wins over the person a thread carries.
    void avatars()
    {
        const CommunityPerson person{QStringLiteral("u_2"),
                                     QStringLiteral("周一鸣"),
                                     QStringLiteral("周"),
                                     {},
                                     {},
                                     QStringLiteral("https://example.invalid/a.png")};
        // The AI flag yields a widget other than `Avatar`, with its own accessible name, even
        // though the person has an avatar URL.
        std::unique_ptr<QWidget> ai(dmAvatar(person, true, 44, false));
        QVERIFY(!qobject_cast<Avatar *>(ai.get()));
        QCOMPARE(ai->accessibleName(), QStringLiteral("Orvane Intelligence"));
        QCOMPARE(ai->size(), QSize(44, 44));

        // The last argument marks the person online, which the built `Avatar` reports.
        std::unique_ptr<QWidget> someone(dmAvatar(person, false, 44, true));
        auto *avatar = qobject_cast<Avatar *>(someone.get());
        QVERIFY(avatar);
        QCOMPARE(avatar->initials(), QStringLiteral("周"));
        QVERIFY(avatar->isOnline());

        std::unique_ptr<QWidget> nobody(dmAvatar(std::nullopt, false, 44, false));
        // With no person at all the avatar falls back to "?" initials.
        QCOMPARE(qobject_cast<Avatar *>(nobody.get())->initials(), QStringLiteral("?"));
    }
};

ORVANE_TEST_MAIN(TestDMInboxParts)
#include "tst_dminboxparts.moc"

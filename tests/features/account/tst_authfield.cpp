/*
 * Checks the sign-in text field. Its ring and symbol colours follow keyboard focus through an
 * animated focus progress. Return or Enter run its submit action when one is given, and a secure
 * field masks what it displays while text() still returns the plain input. AnimationClock lets the
 * test settle the focus animation instead of waiting for it in real time.
 */
#include "common/AnimationClock.h"
#include "common/TestMain.h"
#include "design/Organic.h"
#include "features/account/AuthField.h"

#include <QLineEdit>
#include <QTest>

class TestAuthField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusRing()
    {
        AnimationClock clock;
        QWidget window;
        auto *field = new AuthField(QStringLiteral("学校邮箱"), QStringLiteral("name@stu.fengda.edu.cn"),
                                    QStringLiteral("envelope"), false, std::nullopt, {}, &window);
        // A second focusable widget, placed below the field, so that focus has somewhere to go
        // when it leaves the field.
        auto *other = new QLineEdit(&window);
        other->move(0, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field->ringColor(), Organic::neutral300);
        QCOMPARE(field->ringWidth(), 1.5);
        QCOMPARE(field->symbolColor(), Organic::neutral500);

        field->entry()->setFocus();
        QTRY_VERIFY(field->entry()->hasFocus());
        // Focus only starts the ring animation. Settling the clock brings focusProgress to its end
        // before the colours are read.
        clock.settle();
        QCOMPARE(field->focusProgress(), 1.0);
        QCOMPARE(field->ringColor(), Organic::accent);
        QCOMPARE(field->ringWidth(), 2.0);
        QCOMPARE(field->symbolColor(), Organic::accent700);

        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        clock.settle();
        QCOMPARE(field->focusProgress(), 0.0);
        QCOMPARE(field->ringColor(), Organic::neutral300);
    }

    void returnAndSecureEntry()
    {
        int submits = 0;
        AuthField plain(QStringLiteral("用户名"), QString());
        QTest::keyClick(plain.entry(), Qt::Key_Return); // no action: nothing happens
        AuthField secure(QStringLiteral("密码"), QString(), std::nullopt, true, QStringLiteral("只用于读取课程"),
                         [&submits] { ++submits; });
        QTest::keyClicks(secure.entry(), QStringLiteral("s3cret"));
        QTest::keyClick(secure.entry(), Qt::Key_Return);
        // Return and Enter both run the action, so the two keys give two submits.
        QTest::keyClick(secure.entry(), Qt::Key_Enter);
        QCOMPARE(submits, 2);
        QCOMPARE(secure.text(), QStringLiteral("s3cret")); // the caller gets the plain text
        QCOMPARE(secure.entry()->echoMode(), QLineEdit::Password);
        QVERIFY(secure.entry()->displayText() != secure.text());
    }
};

ORVANE_TEST_MAIN(TestAuthField)
#include "tst_authfield.moc"

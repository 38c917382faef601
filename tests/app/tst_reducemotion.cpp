/*
 * Checks that ReduceMotion::desktopPrefersReducedMotion reads the desktop portal's
 * enable-animations setting and turns it round, and that it gives no answer for a non-boolean
 * reply, a missing portal or a connection that never connected. initTestCase starts a private
 * dbus-daemon and reads its address. Each data row then serves a FakePortal on that bus from a
 * worker thread and asks it through a second connection. cleanupTestCase kills the daemon.
 */
#include "app/ReduceMotion.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// The desktop portal's settings as a desktop answers them, on a bus of the test's own.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QVariant answer)
        : m_answer(std::move(answer))
    {}

public Q_SLOTS:
    // Only this namespace and key get the row's answer; any other pair gets a string, so a reader
    // that asks the wrong question never sees a boolean.
    QDBusVariant Read(const QString &space, const QString &key)
    {
        if (space != u"org.gnome.desktop.interface" || key != u"enable-animations")
            return QDBusVariant(QVariant(QStringLiteral("not asked for")));
        return QDBusVariant(m_answer);
    }

private:
    QVariant m_answer;
};

} // namespace

class TestReduceMotion : public QObject
{
    Q_OBJECT

    QProcess bus;
    QString address;

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test function, so the rows never run without a bus.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon on this machine");
        // --print-address=1 writes the bus address to stdout, where the QProcess reads it.
        // --nofork keeps the daemon as the child, so kill in cleanupTestCase stops it.
        bus.start(daemon,
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 20000);
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }

    void cleanupTestCase()
    {
        bus.kill();
        bus.waitForFinished();
    }

    // The desktop's "enable-animations" turned round; anything else is no answer.
    void desktopSetting_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<std::optional<bool>>("reduce");
        // The expected result is the answer negated: animations off (false) means reduce motion
        // (true).
        QTest::newRow("animations off") << true << QVariant(false) << std::optional<bool>(true);
        QTest::newRow("animations on") << true << QVariant(true) << std::optional<bool>(false);
        // The boolean arrives inside a QDBusVariant inside the reply and must still be unwrapped
        // to count.
        QTest::newRow("wrapped twice, as older portals answer")
            << true << QVariant::fromValue(QDBusVariant(QVariant(false))) << std::optional<bool>(true);
        QTest::newRow("not a boolean") << true << QVariant(QStringLiteral("off")) << std::optional<bool>();
        // Nothing is registered on the bus, so the question finds no service.
        QTest::newRow("no portal") << false << QVariant() << std::optional<bool>();
    }

    void desktopSetting()
    {
        QFETCH(bool, portal);
        QFETCH(QVariant, answer);
        QFETCH(std::optional<bool>, reduce);

        // The portal answers from a thread of its own, as another process would, while the
        // question blocks this one.
        QThread desktop;
        desktop.start();
        // Raw new because the object lives on the desktop thread and must be deleted there, which
        // the scope guard does.
        auto *settings = new FakePortal(answer);
        settings->moveToThread(&desktop);
        // Connection names carry the data tag, so each row opens fresh named connections rather
        // than reusing a previous row's.
        const QString side = QStringLiteral("desktop-%1").arg(QTest::currentDataTag());
        const QString client = QStringLiteral("client-%1").arg(QTest::currentDataTag());
        // Disconnects first, then deletes the portal on its own thread and waits for that with
        // BlockingQueuedConnection, and only then stops the thread.
        const auto cleanUp = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(client);
            QDBusConnection::disconnectFromBus(side);
            QMetaObject::invokeMethod(
                settings, [settings] { delete settings; }, Qt::BlockingQueuedConnection);
            desktop.quit();
            desktop.wait();
        });
        QDBusConnection portalSide = QDBusConnection::connectToBus(address, side);
        QVERIFY(portalSide.isConnected());
        if (portal) {
            QVERIFY(portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), settings,
                                              QDBusConnection::ExportAllSlots));
            QVERIFY(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        }

        // This call blocks the test thread; the portal can answer only because its object lives on
        // the desktop thread.
        const std::optional<bool> read =
            ReduceMotion::desktopPrefersReducedMotion(QDBusConnection::connectToBus(address, client));
        QCOMPARE(read, reduce);
    }

    void noBusNoAnswer()
    {
        // A named connection that was never connected must give no answer, not an error.
        QCOMPARE(ReduceMotion::desktopPrefersReducedMotion(QDBusConnection(QStringLiteral("never connected"))),
                 std::optional<bool>());
    }
};

ORVANE_TEST_MAIN(TestReduceMotion)
#include "tst_reducemotion.moc"

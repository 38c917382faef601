#include "app/QtTranslations.h"
#include "common/TestMain.h"

#include <QCoreApplication>
#include <QTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's own widgets ask these contexts for their texts: the standard buttons of a message box
    // and of the file dialog, and the file dialog's own labels.
    void qtWidgetsSpeakChinese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("button") << QStringLiteral("QPlatformTheme") << QStringLiteral("Cancel")
                                << QStringLiteral("取消");
        QTest::newRow("file dialog") << QStringLiteral("QFileDialog") << QStringLiteral("&Save")
                                     << QStringLiteral("保存(&S)");
    }
    void qtWidgetsSpeakChinese()
    {
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        static const bool installed = QtTranslations::install();
        QVERIFY(installed);
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), english.toUtf8().constData()), chinese);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"

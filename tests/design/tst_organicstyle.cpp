#include "common/ProcessMaps.h"
#include "common/TestMain.h"
#include "design/DrawingIcon.h"
#include "design/OrganicStyle.h"

#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether any picture-format plugin is loaded into this process.
bool pictureFormatPluginLoaded()
{
    return isMapped(QStringLiteral("/imageformats/"));
}

} // namespace

class TestOrganicStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The main window's menu bar asks the style for its overflow arrow when it is made. Fusion's
    // arrow is a picture file, and the first one read loads every picture-format plugin installed;
    // ours is drawn from the application's symbols.
    void aWindowWithAMenuBarLoadsNoPictureFormat()
    {
        QVERIFY(!pictureFormatPluginLoaded());
        QApplication::setStyle(new OrganicStyle);
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("学习"))->addAction(QStringLiteral("首页"));
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!pictureFormatPluginLoaded());

        // The arrow is drawn, in every size it is asked for.
        const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        for (const int side : {8, 16, 32}) {
            QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            arrow.paint(&painter, QRect(0, 0, side, side));
            painter.end();
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            }
            QVERIFY2(inked > 0, qPrintable(QString::number(side)));
        }
    }

    // The window's icon is a drawing. A QIcon of the file's name loads Qt's SVG icon-engine
    // plugin as it is made; ours draws it in each size the desktop is given (16 to 128 pixels),
    // in its own colours, and keeps its proportions in a size of another shape.
    void theWindowIconIsDrawnWithoutAnIconPlugin()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("mark.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='128' height='128' viewBox='0 0 128 128'>"
                   "<circle cx='64' cy='64' r='60' fill='#c67139'/></svg>");
        file.close();

        const QIcon icon = DrawingIcon::fromFile(path);
        QVERIFY(!icon.isNull());
        for (const int side : {16, 32, 64, 128}) {
            const QImage drawn = icon.pixmap(side, side).toImage();
            QCOMPARE(drawn.size(), QSize(side, side));
            QCOMPARE(drawn.pixelColor(side / 2, side / 2), QColor(QStringLiteral("#c67139")));
            QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0); // outside the disc
        }
        // The disc stays round and centred.
        const QImage wide = icon.pixmap(QSize(64, 32)).toImage();
        QCOMPARE(wide.pixelColor(wide.width() / 2, 16), QColor(QStringLiteral("#c67139")));
        QCOMPARE(qAlpha(wide.pixel(wide.width() / 2 - 24, 16)), 0);
        QVERIFY(!isMapped(QStringLiteral("/iconengines/")));

        QVERIFY(DrawingIcon::fromFile(folder.filePath(QStringLiteral("missing.svg"))).isNull());
    }
};

ORVANE_TEST_MAIN(TestOrganicStyle)
#include "tst_organicstyle.moc"

#include "common/ProcessMaps.h"
#include "common/TestMain.h"
#include "design/OrganicStyle.h"

#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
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
};

ORVANE_TEST_MAIN(TestOrganicStyle)
#include "tst_organicstyle.moc"

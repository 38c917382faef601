/*
 * Exercises Figure and the FigureSheet its button opens, against a scripted picture source.
 * FakePictures answers addresses it knows at once and holds an unknown one pending until the test
 * finishes it, so a test can stop a figure mid-load and then fail or complete it. source() bundles
 * that source with a link check that accepts a single https prefix, and init() empties the shared
 * source before each test. The checks cover captions, the compact one-line form, placeholders for
 * refused or failed pictures, the hover badge, muting at the shown size, and opening and closing
 * the sheet.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/WidgetQueries.h"
#include "design/OrganicFont.h"
#include "design/PictureSource.h"
#include "design/media/Figure.h"
#include "design/media/FigureSheet.h"
#include "design/media/RemoteImage.h"
#include "design/media/ZoomCanvas.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <map>

namespace {

// Pictures by address; an address it does not know stays on its way until finish() or fail().
class FakePictures : public PictureSource
{
public:
    // Addresses answered synchronously with their image; set before a Figure is built so it loads
    // without waiting.
    std::map<QString, QImage> known;
    // Every requested address in order, so a test can prove nothing was fetched.
    QStringList asked;

    std::unique_ptr<PictureRequest> request(const QString &address) override
    {
        asked << address;
        // A known address gets an already answered request, so the figure reaches Loaded inside
        // its constructor.
        if (auto it = known.find(address); it != known.end())
            return PictureRequest::answered(it->second);
        auto request = std::make_unique<PictureRequest>();
        // Only the latest pending request is remembered; a later unknown request replaces it as
        // the one finish() reaches.
        m_waiting = request.get();
        return request;
    }
    void finish(const QImage &image)
    {
        // The QPointer turns null once the request is destroyed, so finishing after its owner is
        // gone does nothing.
        if (m_waiting)
            m_waiting->finish(image);
    }

private:
    QPointer<PictureRequest> m_waiting;
};

// A small opaque picture for loads that should succeed.
QImage figurePicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// Figure content at the one address the link check accepts unless url says otherwise.
Figure::Content figureAt(std::optional<qint64> page, std::optional<QString> sourceName = std::nullopt,
                         std::optional<QString> description = std::nullopt,
                         QString url = QStringLiteral("https://storage.test/fig.png"))
{
    return {std::move(url), std::move(sourceName), page, std::move(description)};
}

} // namespace

class TestFigure : public QObject
{
    Q_OBJECT

    FakePictures pictures;

    FigureSource source()
    {
        FigureSource s;
        // Only links starting with the listed https prefix pass; a plain http link to the same
        // host, any other host, or no link at all gives nullopt.
        s.check = [](const std::optional<QString> &link) -> std::optional<QUrl> {
            if (link && link->startsWith(QStringLiteral("https://storage.test/")))
                return QUrl(*link);
            return std::nullopt;
        };
        s.pictures = &pictures;
        s.reduceMotion = true;
        return s;
    }

private Q_SLOTS:
    void init()
    {
        // pictures is a member shared by all test functions, so its answers and request log are
        // cleared before each one.
        pictures.known.clear();
        pictures.asked.clear();
    }

    void captions_data()
    {
        QTest::addColumn<std::optional<QString>>("sourceName");
        QTest::addColumn<std::optional<qint64>>("page");
        QTest::addColumn<std::optional<QString>>("alt");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sheetCaption");
        const std::optional<QString> none;
        // With no source name the caption uses a fixed course label; a page number is named in it,
        // and the sheet caption appends the alt text after a separator.
        QTest::newRow("page, no source") << none << std::optional<qint64>(3) << std::optional<QString>("心肌细胞")
                                         << "Moodle 课件 · 第 3 页原图"
                                         << "Moodle 课件 · 第 3 页原图 · 心肌细胞";
        QTest::newRow("no page") << none << std::optional<qint64>() << none << "Moodle 课件 · 原始配图"
                                 << "Moodle 课件 · 原始配图";
        // An empty alt still adds the separator to the sheet caption, hence the trailing " · ",
        // and becomes an empty accessible name rather than the caption.
        QTest::newRow("source, empty alt") << std::optional<QString>("药理学第三章") << std::optional<qint64>(12)
                                           << std::optional<QString>("") << "药理学第三章 · 第 12 页原图"
                                           << "药理学第三章 · 第 12 页原图 · ";
    }
    void captions()
    {
        QFETCH(std::optional<QString>, sourceName);
        QFETCH(std::optional<qint64>, page);
        QFETCH(std::optional<QString>, alt);
        // The address is known, so the picture is present before the figure is built.
        pictures.known[QStringLiteral("https://storage.test/fig.png")] = figurePicture();
        Figure figure(figureAt(page, sourceName, alt), false, source());
        QTEST(figure.caption(), "caption");
        QVERIFY(visibleTexts(&figure).contains(figure.caption()));
        figure.button()->click();
        QVERIFY(figure.sheet());
        QTEST(figure.sheet()->caption(), "sheetCaption");
        // value_or falls back to the caption only when alt is absent; an empty alt stays the empty
        // name.
        QCOMPARE(figure.button()->accessibleName(), alt.value_or(figure.caption()));
        delete figure.sheet();
    }

    // The compact reference is one link line, no caption below, and opens the same sheet.
    void compactReference()
    {
        Figure figure(figureAt(5, QStringLiteral("病理学")), true, source());
        // In compact form the source name and page go into the button text instead of a caption.
        QCOMPARE(figure.button()->text(), QStringLiteral("查看已引用的病理学 · 第 5 页原图"));
        QVERIFY(visibleTexts(&figure).isEmpty());
        QVERIFY(figure.button()->isEnabled());
        QVERIFY(pictures.asked.isEmpty()); // nothing is fetched until the sheet opens
        figure.button()->click();
        QVERIFY(figure.sheet());
        delete figure.sheet();

        // http instead of https fails the link check, so the compact button stays disabled.
        Figure refused(
            figureAt(5, QStringLiteral("病理学"), std::nullopt, QStringLiteral("http://storage.test/fig.png")), true,
            source());
        QVERIFY(!refused.button()->isEnabled());
    }

    // A refused link and a failed load end in the same placeholder; the sheet of a failed
    // picture says so in white on its black.
    void unavailableFigures()
    {
        Figure refused(figureAt(3, std::nullopt, std::nullopt, QStringLiteral("https://elsewhere.test/fig.png")), false,
                       source());
        // A refused link shows the placeholder at once and never reaches the picture source.
        QVERIFY(refused.showsPlaceholder());
        QVERIFY(visibleTexts(&refused).contains(QStringLiteral("原课件配图暂时无法加载")));
        QVERIFY(pictures.asked.isEmpty());

        // The default address is unknown to the source, so the request stays pending and the
        // figure stays in Loading.
        Figure failing(figureAt(3), false, source());
        QVERIFY(!failing.showsPlaceholder());
        QCOMPARE(failing.image()->phase(), RemoteImage::Phase::Loading);
        // A null image ends the load as Failed; the figure then hides its button and shows the
        // placeholder.
        pictures.finish({});
        QCOMPARE(failing.image()->phase(), RemoteImage::Phase::Failed);
        QVERIFY(failing.showsPlaceholder());
        QVERIFY(!failing.button()->isVisibleTo(&failing));

        // The sheet asks for an unknown address, so its request becomes the pending one the next
        // finish() reaches.
        FigureSheet sheet(QUrl(QStringLiteral("https://storage.test/gone.png")), QStringLiteral("c"), source());
        pictures.finish({});
        QLabel *text = nullptr;
        for (QLabel *label : sheet.findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("原课件配图暂时无法加载"))
                text = label;
        }
        QVERIFY(text);
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // "点击放大原页" only while the pointer is over a picture that has loaded.
    void hoverBadge()
    {
        Figure figure(figureAt(3), false, source());
        figure.resize(500, 400);
        figure.show();
        figure.setHovering(true);
        // The pointer is over the figure but the picture is still pending, so no badge yet.
        QVERIFY(!figure.showsHoverBadge()); // still loading
        pictures.finish(figurePicture());
        // Completing the load is enough; hovering was set earlier and is not set again.
        QVERIFY(figure.showsHoverBadge());
        QVERIFY(visibleTexts(&figure).contains(QStringLiteral("点击放大原页")));
        figure.setHovering(false);
        QVERIFY(!figure.showsHoverBadge());
        QVERIFY(!visibleTexts(&figure).contains(QStringLiteral("点击放大原页")));
    }

    // The badge is sized in the design's points, as every other text: 11, medium.
    void hoverBadgeFont()
    {
        pictures.known[QStringLiteral("https://storage.test/fig.png")] = figurePicture();
        Figure figure(figureAt(3), false, source());
        // Looked up by object name; the address is known, so the picture has already loaded.
        const QFont font = child<QLabel>(&figure, QStringLiteral("figureHoverBadge"))->font();
        QCOMPARE(OrganicFont::designSize(font), 11.0);
        QCOMPARE(font.weight(), QFont::Medium);
    }

    // A large page is muted at the size the column shows it, not pixel for pixel.
    void mutedAtShownSize()
    {
        QImage page(3000, 2000, QImage::Format_RGB32);
        page.fill(Qt::darkGreen);
        // Far wider than the figure will show it, so a pixel-for-pixel muted copy would break the
        // bound below.
        pictures.known[QStringLiteral("https://storage.test/fig.png")] = page;
        Figure figure(figureAt(3), false, source());
        figure.resize(500, 400);
        figure.show();
        QVERIFY(QTest::qWaitForWindowExposed(&figure));
        const int shownWidth = figure.button()->width();
        // Muting may finish after the window is shown, so the test waits for a non-empty size.
        QTRY_VERIFY(!figure.mutedPictureSize().isEmpty());
        // Bounded by the button's width in device pixels: a 480 px button at ratio 2 allows up to
        // 960 px, against the page's 3000.
        QVERIFY2(figure.mutedPictureSize().width() <= qCeil(shownWidth * figure.devicePixelRatioF()),
                 qPrintable(QString::number(figure.mutedPictureSize().width())));
    }

    // The sheet: window-modal over the figure's window, large, and Esc closes it.
    void sheetOpensAndEscCloses()
    {
        pictures.known[QStringLiteral("https://storage.test/fig.png")] = figurePicture();
        QWidget window;
        // The figure sits in a window so the sheet can be checked as a child of that window.
        auto *figure = new Figure(figureAt(3), false, source(), &window);
        window.resize(600, 500);
        window.show();
        figure->button()->click();
        QPointer<FigureSheet> sheet = figure->sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), &window);
        QVERIFY(sheet->width() >= 860 && sheet->height() >= 620);
        // Known address, so the sheet's picture has loaded by the time it is shown.
        QCOMPARE(sheet->image()->phase(), RemoteImage::Phase::Loaded);
        // A second click while the sheet is open must not add another sheet.
        figure->button()->click(); // one sheet at a time
        QCOMPARE(window.findChildren<FigureSheet *>().size(), 1);

        // Esc destroys the sheet: the QPointer turning null proves it, and the figure forgets its
        // sheet too.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QVERIFY(!figure->sheet());

        figure->button()->click();
        sheet = figure->sheet();
        QVERIFY(sheet);
        // A freshly opened sheet starts at scale 1.0.
        QCOMPARE(sheet->canvas()->model().scale(), 1.0); // every sheet starts whole
        // The close button destroys the sheet the same way Esc does.
        sheet->closeButton()->click();
        QTRY_VERIFY(!sheet);
    }
};

ORVANE_TEST_MAIN(TestFigure)
#include "tst_figure.moc"

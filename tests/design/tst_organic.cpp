/*
 * Checks the design system's fixed values and drawing helpers against exact expectations. Palette
 * colours, shadow parameters and subject and avatar tones are compared with literal RGB values and
 * hashes; shadows are painted onto transparent images and read pixel by pixel for direction,
 * darkness, reach, cached picture size and agreement between the stretched and whole-outline
 * paths. Font tests swap OrganicFont's availability probe for a fixed list of installed faces and
 * set a text scale, and cleanup resets both after every test function so nothing carries into the
 * next. The remaining tests look icons up by name and check they paint in a single colour with
 * holes cut out.
 */
#include "common/TestMain.h"
#include "design/AvatarTone.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/SubjectTone.h"
#include "design/chat/BubbleShape.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>

#include <functional>

#include <limits>

// Lets these types travel through QTest data columns and QFETCH, which hold values as QVariant.
Q_DECLARE_METATYPE(Organic::Shadow)
Q_DECLARE_METATYPE(SubjectTone)

namespace {

// The name includes alpha, so two colours that differ only in opacity compare unequal.
QString toneName(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The faces a test machine "has"; every other face is missing.
OrganicFont::Probe only(QStringList faces)
{
    // The list is captured by value, so the probe stays valid after the caller's list is gone.
    return [faces](const QString &face) { return faces.contains(face); };
}

QString systemFamily()
{
    // The family OrganicFont is expected to fall back to when no design face is available; data
    // rows with an empty family expect this.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// What `draw` paints on a transparent picture of `size`.
QImage drawnOn(QSize size, const std::function<void(QPainter &)> &draw)
{
    // Filled transparent first, so any non-zero alpha afterwards came from draw.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

class TestOrganic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function; the probe and the text scale are process-wide settings, so
    // this restores the default probe and a scale of 1 for the next test.
    void cleanup()
    {
        OrganicFont::setAvailabilityProbe({});
        OrganicFont::setTextScale(1);
    }

    void palette_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<double>("opacity");

        const struct
        {
            const char *name;
            QColor color;
            int r, g, b;
        } opaque[] = {
            {"bg", Organic::bg, 245, 234, 216},
            {"surface", Organic::surface, 235, 221, 197},
            {"text", Organic::text, 32, 30, 29},
            {"accent", Organic::accent, 198, 113, 57},
            {"accent2", Organic::accent2, 122, 138, 94},
            {"neutral100", Organic::neutral100, 249, 244, 237},
            {"neutral200", Organic::neutral200, 238, 231, 219},
            {"neutral300", Organic::neutral300, 220, 211, 196},
            {"neutral400", Organic::neutral400, 192, 182, 165},
            {"neutral500", Organic::neutral500, 161, 151, 134},
            {"neutral600", Organic::neutral600, 130, 121, 106},
            {"neutral700", Organic::neutral700, 100, 92, 80},
            {"neutral800", Organic::neutral800, 71, 66, 56},
            {"accent100", Organic::accent100, 255, 242, 235},
            {"accent200", Organic::accent200, 255, 225, 208},
            {"accent300", Organic::accent300, 255, 198, 165},
            {"accent400", Organic::accent400, 246, 160, 107},
            {"accent600", Organic::accent600, 178, 98, 45},
            {"accent700", Organic::accent700, 140, 73, 26},
            {"accent800", Organic::accent800, 100, 51, 18},
            {"accent900", Organic::accent900, 64, 35, 16},
            {"sage100", Organic::sage100, 240, 250, 225},
            {"sage200", Organic::sage200, 225, 238, 204},
            {"sage300", Organic::sage300, 204, 219, 178},
            {"sage400", Organic::sage400, 174, 191, 146},
            {"sage600", Organic::sage600, 114, 129, 87},
            {"sage700", Organic::sage700, 86, 99, 63},
            {"sage800", Organic::sage800, 61, 71, 43},
            {"sage900", Organic::sage900, 39, 46, 27},
        };
        // Every opaque entry expects alpha 1; the divider is added on its own because it is the
        // one translucent colour.
        for (const auto &entry : opaque)
            QTest::newRow(entry.name) << entry.color << entry.r << entry.g << entry.b << 1.0;
        QTest::newRow("divider is the text colour at 16 %") << Organic::divider << 32 << 30 << 29 << 0.16;
    }

    void palette()
    {
        QFETCH(QColor, color);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(double, opacity);
        // Requires the RGB spec, so a colour held in another spec fails even if its channels would
        // convert to the same values.
        QCOMPARE(color.spec(), QColor::Rgb);
        QCOMPARE(color.red(), red);
        QCOMPARE(color.green(), green);
        QCOMPARE(color.blue(), blue);
        // A tolerance is used because 0.16 is not exactly representable in the colour's integer
        // alpha.
        QVERIFY2(qAbs(color.alphaF() - opacity) < 1e-4, qPrintable(QString::number(color.alphaF())));
    }

    void dividerDarkensWhatIsBelow()
    {
        // Translucent, not grey: over bg it gives the text colour at 16 % over bg, over white a lighter line.
        auto over = [](const QColor &ground) {
            // Paints the divider over a solid ground with the default source-over mode and reads
            // one pixel back.
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(ground);
            QPainter(&image).fillRect(image.rect(), Organic::divider);
            return image.pixelColor(1, 1);
        };
        const QColor onBg = over(Organic::bg);
        // Source-over at 16 %: red is expected near 0.16 × 32 + 0.84 × 245 = 210.92, with one unit
        // of rounding allowed.
        QVERIFY(qAbs(onBg.red() - (0.16 * 32 + 0.84 * 245)) <= 1);
        QVERIFY(qAbs(onBg.blue() - (0.16 * 29 + 0.84 * 216)) <= 1);
        QVERIFY(over(Qt::white).lightness() > onBg.lightness());
    }

    void shadows_data()
    {
        QTest::addColumn<Organic::Shadow>("shadow");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("y");
        QTest::addColumn<QMargins>("room");

        // The expected room is twice the radius on every side, less y at the top and plus y at the
        // bottom: md has radius 10 and y 3, giving 20, 17, 20, 23.
        QTest::newRow("sm") << Organic::shadowSm << 0.14 << 2.0 << 1.0 << QMargins(4, 3, 4, 5);
        QTest::newRow("md") << Organic::shadowMd << 0.16 << 10.0 << 3.0 << QMargins(20, 17, 20, 23);
        QTest::newRow("lg") << Organic::shadowLg << 0.22 << 32.0 << 12.0 << QMargins(64, 52, 64, 76);
        // none is fully transparent with no blur and no offset, so it needs no room at all.
        QTest::newRow("none") << Organic::Shadow::none() << 0.0 << 0.0 << 0.0 << QMargins();
    }

    void shadows()
    {
        QFETCH(Organic::Shadow, shadow);
        QFETCH(double, opacity);
        QFETCH(double, radius);
        QFETCH(double, y);
        QFETCH(QMargins, room);
        // Channels are checked only for visible shadows; for none only the zero alpha is required.
        if (opacity > 0) {
            QCOMPARE(shadow.color.red(), 46);
            QCOMPARE(shadow.color.green(), 43);
            QCOMPARE(shadow.color.blue(), 37);
        }
        QVERIFY(qAbs(shadow.color.alphaF() - opacity) < 1e-4);
        QCOMPARE(shadow.radius, radius);
        QCOMPARE(shadow.y, y);
        QCOMPARE(OrganicShadow::margins(shadow), room);
    }

    void shadowFallsBelowTheShape_data()
    {
        QTest::addColumn<Organic::Shadow>("shadow");
        QTest::newRow("sm") << Organic::shadowSm;
        QTest::newRow("lg") << Organic::shadowLg;
    }

    void shadowFallsBelowTheShape()
    {
        QFETCH(Organic::Shadow, shadow);
        // The 520 × 560 picture holds the largest room around this capsule: right edge 410 + 64 =
        // 474 and bottom 400 + 76 = 476 stay inside, and top 100 − 52 = 48 stays above zero.
        const QRectF capsule(110, 100, 300, 300);
        const QImage image = drawnOn({520, 560}, [&](QPainter &p) { OrganicShadow::paint(p, capsule, 60, shadow); });
        // x = 260 is the capsule's horizontal centre; above and below are read just outside the
        // top and bottom edges, left and right just outside the sides at mid height.
        const int x = 260;
        const int above = qAlpha(image.pixel(x, int(capsule.top()) - 2));
        const int below = qAlpha(image.pixel(x, int(capsule.bottom()) + 1));
        const int left = qAlpha(image.pixel(int(capsule.left()) - 2, int(capsule.center().y())));
        const int right = qAlpha(image.pixel(int(capsule.right()) + 1, int(capsule.center().y())));
        QVERIFY2(below > above, qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
        QVERIFY(qAbs(left - right) <= 2); // straight down, never sideways
        // Under the middle of the shape the shadow is as dark as the colour allows.
        QVERIFY(qAbs(qAlpha(image.pixel(x, int(capsule.center().y()))) - shadow.color.alpha()) <= 3);
        // Beyond the room the shadow keeps, nothing worth seeing is left.
        const QMargins room = OrganicShadow::margins(shadow);
        // Reads the first pixel past the bottom room, for sm 400 + 5 + 1 = 406, allowing at most 6
        // of 255 alpha.
        QVERIFY(qAlpha(image.pixel(x, int(capsule.bottom()) + room.bottom() + 1)) <= 6);
    }

    // A bubble's shadow follows its own corners: round ones stay round, and the small speaker's
    // corner still casts. Compared with the shadow of the same outline painted on its own.
    void shadowFollowsAnOutline()
    {
        const QRectF bubble(40, 40, 300, 120);
        const QPainterPath outline = BubbleShape(false).path(bubble);
        const auto shadowOf = [](const std::function<void(QPainter &)> &draw) { return drawnOn({400, 220}, draw); };
        // Opaque and barely blurred, so the outline shows in the shadow.
        const Organic::Shadow sharp{QColor(0, 0, 0), 1, 2};
        const QImage byPath = shadowOf([&](QPainter &p) { OrganicShadow::paint(p, outline, sharp); });
        // The reference paints the same rectangle with every corner at BubbleShape::speakerRadius,
        // so it differs from the outline only where the outline's corners are larger.
        const QImage bySmallCorners =
            shadowOf([&](QPainter &p) { OrganicShadow::paint(p, bubble, BubbleShape::speakerRadius, sharp); });
        // Just inside the bounds at the top right, where the outline is round: the outline's
        // shadow is far fainter than a shadow with small corners there.
        const QPoint topRight(int(bubble.right()) - 4, int(bubble.top()) + 4);
        // The outline's shadow must be less than half as opaque as the reference at that point.
        QVERIFY2(qAlpha(byPath.pixel(topRight)) * 2 < qAlpha(bySmallCorners.pixel(topRight)),
                 qPrintable(QStringLiteral("%1 vs %2")
                                .arg(qAlpha(byPath.pixel(topRight)))
                                .arg(qAlpha(bySmallCorners.pixel(topRight)))));
        // The speaker's small corner (bottom left) still casts right next to it.
        const QPoint speaker(int(bubble.left()) + 6, int(bubble.bottom()) + 1);
        // Just below the bottom edge, six pixels in from the left, more than 100 of 255 alpha is
        // required.
        QVERIFY(qAlpha(byPath.pixel(speaker)) > 100);
        // And it still falls straight down.
        QVERIFY(qAlpha(byPath.pixel(190, int(bubble.bottom()) + 2)) > qAlpha(byPath.pixel(190, int(bubble.top()) - 3)));
    }

    void shadowPictureStaysSmall_data()
    {
        QTest::addColumn<Organic::Shadow>("shadow");
        QTest::newRow("sm") << Organic::shadowSm;
        QTest::newRow("md") << Organic::shadowMd;
        QTest::newRow("lg") << Organic::shadowLg;
    }

    // A card's shadow is kept in the shared picture cache: a card across the window keeps no
    // larger a picture than one a third of its size, and nowhere near the card's own size.
    void shadowPictureStaysSmall()
    {
        QFETCH(Organic::Shadow, shadow);
        // Both calls share corner, shadow and scale 1.0 and differ only in size; equal picture
        // sizes show the cached picture does not grow with the card.
        const QPixmap wide = OrganicShadow::picture(QSizeF(1200, 800), 28, shadow, 1.0);
        const QPixmap small = OrganicShadow::picture(QSizeF(400, 280), 28, shadow, 1.0);
        QCOMPARE(wide.size(), small.size());
        QVERIFY2(wide.width() < 500 && wide.height() < 500,
                 qPrintable(QStringLiteral("%1x%2").arg(wide.width()).arg(wide.height())));
    }

    // Painted from that picture, stretched along the edges, the shadow is the one the whole shape
    // casts (as an outline of any shape is drawn, whole).
    void stretchedShadowMatchesTheWholeOne_data()
    {
        QTest::addColumn<Organic::Shadow>("shadow");
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<qreal>("corner");
        // The narrow row puts a 120-wide card under 64 px of room per side, and the half-pixel row
        // checks that both paths place fractional edges alike.
        QTest::newRow("sm") << Organic::shadowSm << QRectF(110, 110, 480, 300) << qreal(28);
        QTest::newRow("md") << Organic::shadowMd << QRectF(110, 110, 480, 300) << qreal(20);
        QTest::newRow("lg") << Organic::shadowLg << QRectF(110, 110, 480, 300) << qreal(28);
        QTest::newRow("lg, narrow") << Organic::shadowLg << QRectF(110, 110, 120, 300) << qreal(12);
        QTest::newRow("md, half pixels") << Organic::shadowMd << QRectF(110.5, 110, 480.5, 300.5) << qreal(16);
    }

    void stretchedShadowMatchesTheWholeOne()
    {
        QFETCH(Organic::Shadow, shadow);
        QFETCH(QRectF, card);
        QFETCH(qreal, corner);
        // 720 × 560 holds the widest room used: 110 + 480 + 64 = 654 on the right and 110 + 300 +
        // 76 = 486 at the bottom.
        const auto shadowOf = [](const std::function<void(QPainter &)> &draw) { return drawnOn({720, 560}, draw); };
        QPainterPath outline;
        outline.addRoundedRect(card, corner, corner);
        const QImage whole = shadowOf([&](QPainter &p) { OrganicShadow::paint(p, outline, shadow); });
        const QImage stretched = shadowOf([&](QPainter &p) { OrganicShadow::paint(p, card, corner, shadow); });
        // Scans every pixel for the largest alpha difference and remembers where it occurred, so a
        // failure names the worst point; up to 2 of 255 is tolerated.
        int worst = 0;
        QPoint at;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const int gap = qAbs(qAlpha(whole.pixel(x, y)) - qAlpha(stretched.pixel(x, y)));
                if (gap > worst) {
                    worst = gap;
                    at = QPoint(x, y);
                }
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 at %2,%3").arg(worst).arg(at.x()).arg(at.y())));
    }

    void transparentShadowDrawsNothing()
    {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Comparing QImages compares every pixel, so any pixel the shadow touched fails the check.
        const QImage before = image;
        {
            // The painter is scoped so it ends before the image is compared.
            QPainter painter(&image);
            OrganicShadow::paint(painter, QRectF(10, 10, 40, 20), 10, Organic::Shadow::none());
        }
        QCOMPARE(image, before);
    }

    void courseTonePalette()
    {
        const auto &all = SubjectTone::all();
        // Exactly four tones, in the order the later tests index by position.
        QCOMPARE(all.size(), std::size_t(4));
        // Each expected tone is built from three palette colours and compared whole with ==.
        const SubjectTone expected[] = {
            {Organic::accent, Organic::accent200, Organic::accent800},
            {Organic::accent2, Organic::sage200, Organic::sage700},
            {Organic::accent700, Organic::accent100, Organic::accent700},
            {Organic::sage700, Organic::sage100, Organic::sage800},
        };
        for (std::size_t i = 0; i < all.size(); ++i)
            QVERIFY2(all[i] == expected[i], qPrintable(QString::number(i)));
    }

    void courseToneAt_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("position");
        // The expected position is the index reduced into 0..3 even for negatives: 5 gives 1, −1
        // gives 3, −5 gives 3. The extremes guard against overflow: the minimum, −2^63, is a
        // multiple of 4 and gives 0, while 2^63 − 1 leaves 3.
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("3") << qint64(3) << 3;
        QTest::newRow("5") << qint64(5) << 1;
        QTest::newRow("-1") << qint64(-1) << 3;
        QTest::newRow("-4") << qint64(-4) << 0;
        QTest::newRow("-5") << qint64(-5) << 3;
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << 0;
        QTest::newRow("most positive") << std::numeric_limits<qint64>::max() << 3;
    }

    void courseToneAt()
    {
        QFETCH(qint64, index);
        QFETCH(int, position);
        // The tone is picked out of all() by position, so the check does not depend on the tone
        // values themselves.
        QVERIFY(SubjectTone::at(index) == SubjectTone::all()[std::size_t(position)]);
    }

    void tonesByHash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("courseHash");
        QTest::addColumn<int>("coursePosition");
        QTest::addColumn<quint64>("avatarHash");
        QTest::addColumn<int>("avatarIndex");

        // In every row the expected course position and avatar index are the expected hash modulo
        // 4: 96354 leaves 2, 1142221 leaves 1.
        QTest::newRow("empty") << QString() << 0u << 0 << quint64(0) << 0;
        QTest::newRow("abc") << QStringLiteral("abc") << 96354u << 2 << quint64(96354) << 2;
        // Over UTF-8 bytes this would be position 3.
        QTest::newRow("two Han characters") << QStringLiteral("课程") << 1142221u << 1 << quint64(1142221) << 1;
        // One scalar beyond the basic plane; over UTF-16 units this would be position 0.
        QTest::newRow("a and an emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 131519u << 3 << quint64(131519)
                                        << 3;
        // The 31-bit mask and the 64-bit sum part ways but land on the same index.
        QTest::newRow("ten letters") << QStringLiteral("abcdefghij") << 1513165989u << 1 << quint64(2651042159334565ull)
                                     << 1;
        QTest::newRow("unpaired surrogate counts as U+FFFD")
            << QString(QChar(0xD800)) << 65533u << 1 << quint64(65533) << 1;
    }

    void tonesByHash()
    {
        QFETCH(QString, text);
        QFETCH(quint32, courseHash);
        QFETCH(int, coursePosition);
        QFETCH(quint64, avatarHash);
        QFETCH(int, avatarIndex);

        QCOMPARE(SubjectTone::hash(text), courseHash);
        QVERIFY(SubjectTone::forId(text) == SubjectTone::all()[std::size_t(coursePosition)]);
        QCOMPARE(AvatarTone::hash(text), avatarHash);

        // Avatar pairs in index order, background first and foreground second.
        const std::pair<QColor, QColor> pairs[] = {
            {Organic::sage200, Organic::sage800},
            {Organic::accent200, Organic::accent800},
            {Organic::accent100, Organic::accent700},
            {Organic::neutral300, Organic::neutral800},
        };
        const auto [background, foreground] = AvatarTone::colors(text);
        // Compared as ARGB names so a failure shows readable colours.
        QCOMPARE(toneName(background), toneName(pairs[avatarIndex].first));
        QCOMPARE(toneName(foreground), toneName(pairs[avatarIndex].second));
    }

    void headingFonts_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("family"); // empty: the system font
        QTest::addColumn<int>("weight");

        // With no heading face installed the system font is expected at Black weight; an installed
        // heading face is used at Normal weight.
        QTest::newRow("nothing installed") << QStringList() << QString() << int(QFont::Black);
        QTest::newRow("only ZCOOL KuaiLe") << QStringList{QStringLiteral("ZCOOLKuaiLe-Regular")}
                                           << QStringLiteral("ZCOOL KuaiLe") << int(QFont::Normal);
        // A heading face also counts as installed when only its family name is reported, and it
        // takes precedence over the other heading face.
        QTest::newRow("Caprasimo by family name only")
            << QStringList{QStringLiteral("Caprasimo"), QStringLiteral("ZCOOLKuaiLe-Regular")}
            << QStringLiteral("Caprasimo") << int(QFont::Normal);
        QTest::newRow("Caprasimo first") << QStringList{QStringLiteral("Caprasimo-Regular"),
                                                        QStringLiteral("ZCOOLKuaiLe-Regular")}
                                         << QStringLiteral("Caprasimo") << int(QFont::Normal);
        // An installed body face alone does not count as a heading face, so the system fallback is
        // expected.
        QTest::newRow("Figtree is no heading face")
            << QStringList{QStringLiteral("Figtree-Bold")} << QString() << int(QFont::Black);
    }

    void headingFonts()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, family);
        QFETCH(int, weight);
        OrganicFont::setAvailabilityProbe(only(installed));
        // The scaled and fixed variants must agree at text scale 1, and both must carry the CJK
        // family in their family list.
        for (const QFont &font : {OrganicFont::heading(38), OrganicFont::fixedHeading(38)}) {
            QCOMPARE(font.family(), family.isEmpty() ? systemFamily() : family);
            QCOMPARE(int(font.weight()), weight);
            QCOMPARE(OrganicFont::designSize(font), 38.0);
            QVERIFY(font.families().contains(OrganicFont::cjkFamily()));
        }
    }

    void bodyFonts_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("family"); // empty: the system font
        QTest::addColumn<int>("weight");

        const QStringList nothing;
        const QStringList semiboldOnly{QStringLiteral("Figtree-SemiBold")};
        const QStringList boldFaces{QStringLiteral("Figtree-Bold"), QStringLiteral("Figtree-SemiBold")};
        const QStringList all{QStringLiteral("Figtree-Regular"), QStringLiteral("Figtree-SemiBold"),
                              QStringLiteral("Figtree-Bold")};
        const QString figtree = QStringLiteral("Figtree");

        // Without the body faces the system font keeps the requested weight. With them the weight
        // snaps to an installed face: bold and heavier requests take Bold when present,
        // semibold-only machines give DemiBold for anything from DemiBold up, and Medium or Light
        // draw Regular. With only the bold faces, a Normal or Medium request falls back to the
        // system font.
        QTest::newRow("nothing, regular") << nothing << int(QFont::Normal) << QString() << int(QFont::Normal);
        QTest::newRow("nothing, bold") << nothing << int(QFont::Bold) << QString() << int(QFont::Bold);
        QTest::newRow("semibold only, bold") << semiboldOnly << int(QFont::Bold) << figtree << int(QFont::DemiBold);
        QTest::newRow("semibold only, black") << semiboldOnly << int(QFont::Black) << figtree << int(QFont::DemiBold);
        QTest::newRow("semibold only, semibold")
            << semiboldOnly << int(QFont::DemiBold) << figtree << int(QFont::DemiBold);
        QTest::newRow("bold faces only, regular") << boldFaces << int(QFont::Normal) << QString() << int(QFont::Normal);
        QTest::newRow("bold faces only, medium") << boldFaces << int(QFont::Medium) << QString() << int(QFont::Medium);
        QTest::newRow("all, semibold prefers semibold")
            << all << int(QFont::DemiBold) << figtree << int(QFont::DemiBold);
        QTest::newRow("all, heavy takes bold") << all << int(QFont::ExtraBold) << figtree << int(QFont::Bold);
        QTest::newRow("all, medium draws regular") << all << int(QFont::Medium) << figtree << int(QFont::Normal);
        QTest::newRow("all, light draws regular") << all << int(QFont::Light) << figtree << int(QFont::Normal);
    }

    void bodyFonts()
    {
        QFETCH(QStringList, installed);
        QFETCH(int, requested);
        QFETCH(QString, family);
        QFETCH(int, weight);
        OrganicFont::setAvailabilityProbe(only(installed));
        for (const QFont &font : {OrganicFont::body(14.5, QFont::Weight(requested)),
                                  OrganicFont::fixedBody(14.5, QFont::Weight(requested))}) {
            QCOMPARE(font.family(), family.isEmpty() ? systemFamily() : family);
            QCOMPARE(int(font.weight()), weight);
            QCOMPARE(OrganicFont::designSize(font), 14.5);
        }
    }

    void onlyDesignFacesFollowTheTextScale_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<double>("scaledBody");
        QTest::addColumn<double>("scaledHeading");
        QTest::newRow("faces installed") << QStringList{QStringLiteral("Figtree-Regular"), QStringLiteral("Caprasimo")}
                                         << 20.0 << 25.0;
        QTest::newRow("system fallbacks stay fixed") << QStringList() << 16.0 << 20.0;
    }

    void onlyDesignFacesFollowTheTextScale()
    {
        QFETCH(QStringList, installed);
        QFETCH(double, scaledBody);
        QFETCH(double, scaledHeading);
        OrganicFont::setAvailabilityProbe(only(installed));
        OrganicFont::setTextScale(1.25);
        QCOMPARE(OrganicFont::designSize(OrganicFont::body(16, QFont::Normal)), scaledBody);
        QCOMPARE(OrganicFont::designSize(OrganicFont::heading(20)), scaledHeading);
        // The fixed variants ignore the text scale whatever is installed.
        QCOMPARE(OrganicFont::designSize(OrganicFont::fixedBody(16, QFont::Normal)), 16.0);
        QCOMPARE(OrganicFont::designSize(OrganicFont::fixedHeading(20)), 20.0);
    }

    void facesAreLookedUpOnEveryCall()
    {
        QStringList asked;
        bool installed = false;
        // The probe records every face it is asked about and reports only the SemiBold face, and
        // only once the flag is set.
        OrganicFont::setAvailabilityProbe([&](const QString &face) {
            asked.append(face);
            return installed && face == QStringLiteral("Figtree-SemiBold");
        });
        // For a bold request the Bold face is asked first and then SemiBold; with neither
        // installed the system font is used.
        QCOMPARE(OrganicFont::fixedBody(13, QFont::Bold).family(), systemFamily());
        QCOMPARE(asked, (QStringList{QStringLiteral("Figtree-Bold"), QStringLiteral("Figtree-SemiBold")}));
        installed = true; // a face installed while the application runs
        // The same call now finds the SemiBold face, so the earlier answer was not kept.
        QCOMPARE(OrganicFont::fixedBody(13, QFont::Bold).family(), QStringLiteral("Figtree"));
    }

    void fontDatabaseProbe()
    {
        // The machines this runs on carry Noto CJK (scripts/bootstrap) and none of the design's faces.
        QVERIFY(OrganicFont::isInstalled(OrganicFont::cjkFamily()));
        QVERIFY(!OrganicFont::isInstalled(QStringLiteral("No Such Family 4711")));
        // face() splits a face name into family and weight, mapping the SemiBold suffix to
        // DemiBold.
        QCOMPARE(OrganicFont::face(QStringLiteral("Figtree-SemiBold")).family, QStringLiteral("Figtree"));
        QCOMPARE(OrganicFont::face(QStringLiteral("Figtree-SemiBold")).weight, int(QFont::DemiBold));
        QCOMPARE(OrganicFont::face(QStringLiteral("ZCOOLKuaiLe-Regular")).family, QStringLiteral("ZCOOL KuaiLe"));
    }

    // A widget that sets no font of its own draws Chinese in the same face as every font made
    // here: one CJK face loaded, not a second one in Japanese shapes.
    void applicationFontDrawsChineseInTheChineseFace()
    {
        // Lays out a single line so glyph runs exist; each run's raw font names the face that
        // actually draws those characters.
        QTextLayout layout(QStringLiteral("设置与退出"), OrganicFont::applicationFont());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs)
            QCOMPARE(run.rawFont().familyName(), OrganicFont::cjkFamily());
    }

    void icons_data()
    {
        QTest::addColumn<QString>("name");
        const char *used[] = {"archivebox.fill",
                              "arrow.2.squarepath",
                              "arrow.clockwise",
                              "arrow.down",
                              "arrow.left",
                              "arrow.right",
                              "arrow.triangle.2.circlepath",
                              "arrow.up.right",
                              "arrow.uturn.backward",
                              "bell",
                              "bold",
                              "book.closed.fill",
                              "book.fill",
                              "book.pages.fill",
                              "bookmark",
                              "bookmark.fill",
                              "bubble.left.and.bubble.right.fill",
                              "bubble.left.and.text.bubble.right",
                              "bubble.left.fill",
                              "calendar",
                              "camera.fill",
                              "checkmark",
                              "checkmark.circle.fill",
                              "checkmark.seal.fill",
                              "chevron.down",
                              "chevron.left",
                              "checkmark.shield.fill",
                              "circle",
                              "circle.fill",
                              "doc.badge.plus",
                              "doc.fill",
                              "doc.richtext",
                              "doc.richtext.fill",
                              "doc.text.fill",
                              "ellipsis",
                              "envelope",
                              "envelope.fill",
                              "exclamationmark",
                              "exclamationmark.circle.fill",
                              "exclamationmark.triangle.fill",
                              "flask.fill",
                              "folder.fill",
                              "gearshape",
                              "graduationcap.fill",
                              "hand.raised.fill",
                              "flag",
                              "heart",
                              "heart.fill",
                              "hourglass",
                              "house.fill",
                              "italic",
                              "info.circle.fill",
                              "key.fill",
                              "lifepreserver",
                              "link",
                              "list.bullet",
                              "list.number",
                              "livephoto",
                              "lock.fill",
                              "lock.shield.fill",
                              "magnifyingglass",
                              "minus",
                              "note.text",
                              "paperclip",
                              "person.2.fill",
                              "person.3.fill",
                              "person.fill",
                              "photo",
                              "photo.badge.plus",
                              "photo.on.rectangle.angled",
                              "rectangle.on.rectangle.angled",
                              "rectangle.portrait.and.arrow.right",
                              "sparkles",
                              "square.and.arrow.up",
                              "square.and.pencil",
                              "stop.fill",
                              "text.justify.left",
                              "textformat.size.larger",
                              "underline",
                              "trash",
                              "xmark",
                              "xmark.circle.fill"};
        // Each icon name gets its own data row, so a failing name is reported on its own.
        for (const char *name : used)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void icons()
    {
        QFETCH(QString, name);
        QVERIFY(OrganicIcon::has(name));
        const QImage image = OrganicIcon::pixmap(name, 24, Organic::accent700).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        // Pixels under 250 alpha are skipped as antialiased edges; every nearly opaque pixel must
        // be exactly accent700, and more than 10 must exist so a blank icon fails.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 250)
                    continue;
                ++inked;
                QCOMPARE(pixel.rgb(), Organic::accent700.rgb()); // one colour, whatever the drawing
            }
        }
        QVERIFY2(inked > 10, qPrintable(QString::number(inked)));
    }

    void iconsCutHolesAndMissNothingSilently()
    {
        // The check inside the filled circle is a hole, not a second colour.
        const QImage image = OrganicIcon::pixmap(QStringLiteral("checkmark.circle.fill"), 48, Qt::black).toImage();
        QCOMPARE(image.pixelColor(24, 8).alpha(), 255); // the disc
        QVERIFY(image.pixelColor(21, 31).alpha() < 40); // the check's corner
        // An unknown name gives a null pixmap rather than a blank or substitute picture, and the
        // catalogue must hold at least 38 names.
        QVERIFY(OrganicIcon::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::black).isNull());
        QVERIFY(OrganicIcon::names().size() >= 38);
    }
};

ORVANE_TEST_MAIN(TestOrganic)
#include "tst_organic.moc"

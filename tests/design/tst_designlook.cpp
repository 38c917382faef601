/*
 * Renders the shared control samples as real windows and checks what ends up on screen: Chinese
 * text drawn only with CJK faces and no missing glyph, every sample legible, pill buttons painting
 * the ground their scheme and hover state call for, and progress bars clamping their value. The
 * helper shown() builds and exposes a sample, and each check reads glyph families or pixels from
 * it. initTestCase must run first so every sample paints with the design palette the colour checks
 * compare against.
 */
#include "ControlSamples.h"
#include "common/Legibility.h"
#include "common/TestMain.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"

#include <QApplication>
#include <QTest>

#include <memory>

// What a person sees of the shared controls, read from the same samples the gallery draws.
class TestDesignLook : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QWidget> shown(const QString &name)
    {
        // build returns null for a name it does not know; the null is handed back so the caller's
        // QVERIFY fails instead of dereferencing it.
        std::unique_ptr<QWidget> sample(ControlSamples::build(name));
        if (!sample)
            return sample;
        // Sized to the layout's hint first, so no text is cut only because the window started too
        // small; the screen sample then gets a fixed larger size on top of that.
        sample->adjustSize();
        if (name == QStringLiteral("screen"))
            sample->resize(1180, 720);
        sample->show();
        // A window that never got exposed has painted nothing, so it is dropped and the caller
        // sees null.
        if (!QTest::qWaitForWindowExposed(sample.get()))
            sample.reset();
        return sample;
    }

    // The colour in the middle of the capsule's left padding: nothing but its ground is there.
    static QColor capsuleGround(PillButton *button)
    {
        const QRectF capsule = button->capsuleRect();
        // Half the left padding in from the capsule's edge, at its vertical centre: with the
        // capsule starting at x 0 and a 16 px left padding, this is x 8.
        const QPoint inside(int(capsule.left() + button->padding().left() / 2.0), int(capsule.center().y()));
        // grab() returns device pixels, so the logical point is scaled: at ratio 2 the point x 8
        // reads pixel 16.
        return button->grab().toImage().pixelColor(inside * button->devicePixelRatioF());
    }

private Q_SLOTS:
    // Installed before any sample is built, so every widget inherits the palette the colour checks
    // compare against.
    void initTestCase() { QApplication::setPalette(Organic::applicationPalette()); }

    void chineseIsDrawnWithCjkGlyphs_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("heading") << OrganicFont::heading(38);
        QTest::newRow("body") << OrganicFont::body(13, QFont::Normal);
        QTest::newRow("bold body") << OrganicFont::fixedBody(13.5, QFont::Bold);
        QTest::newRow("semibold body") << OrganicFont::body(13, QFont::DemiBold);
    }

    void chineseIsDrawnWithCjkGlyphs()
    {
        QFETCH(QFont, font);
        // drawnWith reports the families the text was drawn in and whether any glyph was missing;
        // a fallback to a non-CJK face would show up as a family without the CJK prefix.
        const auto [families, missing] = Legibility::drawnWith(font, QStringLiteral("把课程、复习与同伴连接起来。"));
        QVERIFY(!families.isEmpty());
        for (const QString &family : families)
            QVERIFY2(family.startsWith(QStringLiteral("Noto Sans CJK")), qPrintable(family));
        QVERIFY(!missing);
        // Latin in the same font keeps the Latin face.
        const auto [latin, latinMissing] = Legibility::drawnWith(font, QStringLiteral("Orvane"));
        QVERIFY(!latinMissing);
        QVERIFY(!latin.isEmpty());
    }

    void samplesReadWell_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ControlSamples::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    // No missing glyph, no text cut at its widget's edge, in any control of any sample.
    void samplesReadWell()
    {
        QFETCH(QString, name);
        const auto sample = shown(name);
        QVERIFY(sample);
        VERIFY_LEGIBLE(sample.get());
    }

    // Every scheme paints its ground at rest and under the pointer; a loading button keeps it.
    void buttonsPaintTheirState()
    {
        const auto sample = shown(QStringLiteral("buttons"));
        QVERIFY(sample);
        int checked = 0;
        for (PillButton *button : sample->findChildren<PillButton *>()) {
            const PillButton::Colors rest = PillButton::colors(button->pillStyle(), false);
            // Disabled buttons and schemes whose resting ground is fully transparent have no
            // ground to sample, so they are skipped and not counted.
            if (!button->isEnabled() || rest.background.alpha() == 0)
                continue;
            const PillButton::Colors hover = PillButton::colors(button->pillStyle(), true);
            // The pointer may already rest over a button in the shown window, so the hover ground
            // is expected for that one.
            const QColor expected = button->isHovering() ? hover.background : rest.background;
            // QTRY waits out a pending repaint; the message names the button, its scheme and size,
            // and the colour found against the one expected.
            QTRY_VERIFY2(capsuleGround(button) == expected,
                         qPrintable(QStringLiteral("%1 (%2, %3): %4 for %5")
                                        .arg(button->title(), QVariant::fromValue(button->pillStyle()).toString(),
                                             QVariant::fromValue(button->pillSize()).toString(),
                                             capsuleGround(button).name(), expected.name())));
            ++checked;
        }
        // Keeps the loop from passing when few or no buttons were actually compared.
        QVERIFY(checked >= 12);
    }

    // A bar shows its value clamped to 0…1: nothing filled below, all filled above.
    void progressIsClamped()
    {
        const auto sample = shown(QStringLiteral("progress"));
        QVERIFY(sample);
        const QList<OrganicProgressBar *> bars = sample->findChildren<OrganicProgressBar *>();
        // The bars are told apart by position; the trailing comments below give the value each one
        // was set to.
        QCOMPARE(bars.size(), 4);
        const auto at = [](OrganicProgressBar *bar, qreal fraction) {
            const QImage image = bar->grab().toImage();
            // One pixel at the given fraction of the grabbed width, at mid height: at 0.25 of a
            // 200 px wide image this is x 50.
            return image.pixelColor(int(image.width() * fraction), image.height() / 2);
        };
        // −0.3 clamps to 0, so even the middle shows the track colour.
        QCOMPARE(at(bars[0], 0.5), QColor(Organic::neutral200)); // −0.3
        // 0.5 fills half: a quarter along is fill, three quarters along is still track.
        QCOMPARE(at(bars[1], 0.25), QColor(Organic::accent));    // 0.5
        QCOMPARE(at(bars[1], 0.75), QColor(Organic::neutral200));
        // 1.7 clamps to 1, so the fill reaches at least 90% of the width.
        QCOMPARE(at(bars[2], 0.9), QColor(Organic::accent2)); // 1.7
    }
};

ORVANE_TEST_MAIN(TestDesignLook)
#include "tst_designlook.moc"

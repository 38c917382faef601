/*
 * Qt Test suite for the app's design controls: text that shrinks or wraps, pill buttons, text
 * editors and fields, cards with shadows, toggles, progress bars, collapsible groups, screen
 * scaffolding, focus rings and toasts. Each private slot builds a control, drives it with
 * synthetic key, input-method, mouse, enter/leave or wheel events, and checks its text, geometry,
 * colours or animation progress. Slots ending in _data supply rows that the slot of the same name
 * reads back with QFETCH or QTEST. Tests that animate create an AnimationClock and move time with
 * advanceBy or settle, then check values part-way and at the end. The two helpers in the anonymous
 * namespace send key press/release pairs and input-method preedit events directly to a widget.
 */
#include "common/AnimationClock.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/WheelTurn.h"
#include "design/CollapsedSection.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/FocusRingButton.h"
#include "design/HoverLift.h"
#include "design/HoverState.h"
#include "design/LoadingState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicProgressBar.h"
#include "design/OrganicShadow.h"
#include "design/OrganicShadowCaster.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/Tag.h"
#include "design/ToastView.h"
#include "design/text/ClampedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

#include <QScrollBar>

#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>

// Lets QTest::addColumn and QFETCH carry CollapsedSection::Look values in data rows.
Q_DECLARE_METATYPE(CollapsedSection::Look)

namespace {

// Sends a press and then a release straight to target through sendEvent, so it does not depend on
// which widget has focus. autoRepeat marks both events as part of a held key, which the editor
// tests use to tell a held Return from a single press.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    // Return and Enter carry "\r" as their text, as a real keyboard's do, so a widget that inserts
    // a key's text sees a line break. Other keys carry no text.
    QKeyEvent down(QEvent::KeyPress, key, modifiers, key == Qt::Key_Return || key == Qt::Key_Enter ? "\r" : "",
                   autoRepeat);
    QCoreApplication::sendEvent(target, &down);
    // The release carries no text; only the press would insert anything.
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &up);
}

// Sends a preedit string with no attributes and no commit. This leaves the target mid-composition,
// as an input method would while the user is still choosing characters.
void compose(QWidget *target, const QString &preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// QTest runs each private slot as a test function. The moc output included after the main macro
// supplies the meta-object these slots need.
class TestDesignControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A clamped text that may shrink: at full size while it fits its lines, smaller (never
    // below its minimum) while that makes it fit, and cut at the minimum beyond that.
    void clampedTextShrinksBeforeItCuts_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<qreal>("lowest");
        QTest::addColumn<qreal>("highest");
        QTest::addColumn<bool>("cut");
        // The width holds ten glyphs at full size, so two lines hold 20. Eight fits at scale 1.
        // Twenty-four needs 12 to a line, so the scale is about 10/12 ≈ 0.83, inside 0.8–0.85.
        // Thirty needs 15 to a line, a scale of 10/15 ≈ 0.67. That is below the 0.8 floor, so the
        // text stays at 0.8 and is cut.
        QTest::newRow("fits at full size") << 8 << 1.0 << 1.0 << false;
        QTest::newRow("fits when smaller") << 24 << 0.8 << 0.85 << false;
        QTest::newRow("cut at the minimum") << 30 << 0.8 << 0.8 << true;
    }
    void clampedTextShrinksBeforeItCuts()
    {
        QFETCH(int, characters);
        QFETCH(qreal, lowest);
        QFETCH(qreal, highest);
        QFETCH(bool, cut);
        const QFont font = OrganicFont::heading(42);
        // One repeated glyph gives every character the same advance, so how much fits scales
        // linearly with the font size.
        const QString text(characters, QChar(u'字'));
        ClampedText clamped(text, font, Qt::black, 2);
        clamped.setMinimumScale(0.8);
        // Ten characters to a line at full size.
        const int width = int(std::ceil(10 * QFontMetricsF(font).horizontalAdvance(QChar(u'字'))));
        const qreal scale = clamped.scaleAt(width);
        // QVERIFY2 prints the measured scale when it falls outside the row's range.
        QVERIFY2(scale >= lowest && scale <= highest, qPrintable(QString::number(scale)));
        const QStringList lines = clamped.linesAt(width);
        QVERIFY(lines.size() <= 2);
        // U+2026 is the ellipsis. Only the cut row may end in one.
        QCOMPARE(lines.last().endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(lines.join(QString()), text);
        // Whatever the scale, the clamped text must stay shorter than two full-size lines (plus
        // one pixel of rounding).
        QVERIFY(clamped.heightForWidth(width) < int(std::ceil(2 * QFontMetricsF(font).height() + 1)));
    }

    // Lines are spaced by the extra amount only between them, and markup in the text stays text.
    void spacedTextLinesAndRuns()
    {
        const QFont font = OrganicFont::body(13.5);
        SpacedText text(QStringLiteral("<b>一</b>"), font, Organic::neutral700, 4);
        // A single-line height is the unit for the multi-line check below.
        const int line = text.heightForWidth(1000);
        QVERIFY(line >= qFloor(QFontMetricsF(font).height()));
        text.setText(QStringLiteral("第一行\n第二行\n第三行"));
        // Three lines have two gaps, so the expected height is 3 × line + 2 × 4. The two-pixel
        // tolerance absorbs rounding of fractional line heights.
        QVERIFY(std::abs(text.heightForWidth(1000) - (3 * line + 2 * 4)) <= 2);
        // Narrow enough to wrap every character onto a line of its own.
        text.resize(qRound(QFontMetricsF(font).height() * 0.9), 10);
        // The three lines hold three characters each, so one character per line gives 9 lines.
        QCOMPARE(text.lineCount(), 9);

        // Each run pairs a piece of text with a bold flag; here only the address is bold.
        text.setRuns(
            {{QStringLiteral("我们已向 "), false}, {QStringLiteral("a@b.cn"), true}, {QStringLiteral(" 发送"), false}});
        // text() is the runs joined in order, and the accessible name follows it.
        QCOMPARE(text.text(), QStringLiteral("我们已向 a@b.cn 发送"));
        QCOMPARE(text.accessibleName(), text.text());
        SpacedText plain(text.text(), font, Organic::neutral700, 4);
        QVERIFY(text.sizeHint().width() > plain.sizeHint().width()); // the bold run is wider
        SpacedText markup(QStringLiteral("<b>x</b>"), font, Organic::neutral700, 4);
        // Markup is shown literally. "<b>x</b>" draws eight characters, so it must be well over
        // four times as wide as "x" alone.
        QVERIFY(markup.sizeHint().width() >
                SpacedText(QStringLiteral("x"), font, Organic::neutral700, 4).sizeHint().width() * 4);
    }

    // A change of page slides and fades on the spring while the height follows; hidden, it is
    // immediate; the new page is live (visible, focusable) from the first frame.
    void stepTransitionAnimatesHeightAndPages()
    {
        // Animations in this test advance through clock.advanceBy and finishAnimation rather than
        // waiting on real time.
        AnimationClock clock;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Pages enter from the bottom edge on the sign-in spring. neutral100 is the colour passed
        // for the transition's ground.
        auto *steps =
            new StepTransition(StepTransition::Edge::Bottom, OrganicMotion::signInStepSpring(), Organic::neutral100);
        auto *small = new QWidget;
        small->setFixedHeight(40);
        // The small page gets a red Window colour but does not fill its background. If red appears
        // in a mid-transition picture, the leaving page's palette background was painted.
        QPalette red = small->palette();
        red.setColor(QPalette::Window, Qt::red);
        small->setPalette(red);
        // A line edit, so the incoming page can be given focus while it is still sliding.
        auto *tall = new QLineEdit;
        tall->setFixedHeight(200);
        steps->addPage(small);
        steps->addPage(tall);
        column->addWidget(steps);
        column->addStretch();
        window.resize(400, 600);

        // While the widget has never been shown, switching pages jumps. The height reported
        // straight away is the new page's 200.
        steps->setCurrentIndex(1); // not on screen yet: no animation
        QVERIFY(!steps->isAnimating());
        QCOMPARE(steps->heightForWidth(400), 200);
        // Back to the 40-high page so that, once shown, the test can watch a real transition to
        // the tall one.
        steps->setCurrentIndex(0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits through the event loop because layout after showing is applied later, not during
        // show().
        QTRY_COMPARE(steps->height(), 40);
        QSignalSpy settled(steps, &StepTransition::settled);
        steps->setCurrentIndex(1);
        // Once on screen, the same call animates.
        QVERIFY(steps->isAnimating());
        // The incoming page is visible and the outgoing widget hidden from the first frame; only a
        // picture of it stays on screen.
        QVERIFY(tall->isVisible() && !small->isVisible());
        tall->setFocus();
        QVERIFY(tall->hasFocus());
        // A fifth of the duration. The spring does not move linearly, so the check accepts any
        // progress between 0.2 and 0.9.
        clock.advanceBy(std::chrono::milliseconds(steps->animationDuration() / 5));
        QVERIFY2(steps->progress() > 0.2 && steps->progress() < 0.9, qPrintable(QString::number(steps->progress())));
        // The leaving page is a picture of what it draws only, never of its palette's background.
        const QImage midwayPicture = window.grab().toImage();
        // Samples every third row down a column 5 px in from the left, across the transition's
        // full height.
        for (int y = steps->y(); y < steps->y() + steps->height(); y += 3) {
            const QColor seen = midwayPicture.pixelColor(steps->x() + 5, y);
            // Pure red has red far above green. Any pixel with a gap of 30 or more fails and
            // prints its colour.
            QVERIFY2(seen.red() - seen.green() < 30, qPrintable(seen.name()));
        }
        // Mid-way the height lies strictly between the two pages' heights.
        const int midway = steps->heightForWidth(400);
        QVERIFY2(midway > 40 && midway < 200, qPrintable(QString::number(midway)));
        QVERIFY(tall->y() > 0); // still sliding in from the bottom
        QCOMPARE(settled.count(), 0);
        // A further full duration is certainly past the end, so exactly one settled signal has
        // been sent.
        clock.advanceBy(std::chrono::milliseconds(steps->animationDuration()));
        QCOMPARE(settled.count(), 1);
        QCOMPARE(tall->y(), 0);
        // The widget's own height follows through layout, so it is waited for.
        QTRY_COMPARE(steps->height(), 200);

        // A change during a change starts from where things are.
        steps->setCurrentIndex(0);
        // Reversing and re-reversing mid-change ends on the tall page, and finishAnimation jumps
        // straight to the end state.
        steps->setCurrentIndex(1);
        QCOMPARE(steps->currentPage(), tall);
        steps->finishAnimation();
        QCOMPARE(steps->heightForWidth(400), 200);
        QVERIFY(!small->isVisible());
    }

    // Rows name whether a send action exists, the key, its modifiers, whether it is a held repeat,
    // how many sends to expect and the text left afterwards.
    void editorReturnKey_data()
    {
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("submits");
        QTest::addColumn<QString>("text"); // after the key

        const QString sent = QStringLiteral("hi");
        const QString broken = QStringLiteral("hi\n");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // Return alone sends; Shift+Return breaks the line; Ctrl, Alt and Meta with Return still
        // send. Without a send action, or while Return is held, it breaks the line.
        QTest::newRow("return sends") << true << int(Qt::Key_Return) << none << false << 1 << sent;
        QTest::newRow("keypad enter sends")
            << true << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << sent;
        QTest::newRow("shift+return breaks the line")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 0 << broken;
        QTest::newRow("ctrl+return sends")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1 << sent;
        QTest::newRow("alt+return sends")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1 << sent;
        QTest::newRow("meta+return sends")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier) << false << 1 << sent;
        QTest::newRow("a held return repeats as line breaks")
            << true << int(Qt::Key_Return) << none << true << 0 << broken;
        QTest::newRow("without a send action return breaks the line")
            << false << int(Qt::Key_Return) << none << false << 0 << broken;
        QTest::newRow("without a send action ctrl+return breaks the line")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 0 << broken;
    }

    void editorReturnKey()
    {
        QFETCH(bool, canSubmit);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, submits);
        QFETCH(QString, text);

        int sent = 0;
        PillTextEditor editor(QStringLiteral("写点什么"), 80,
                              canSubmit ? std::function<void()>([&sent] { ++sent; }) : std::function<void()>());
        editor.setText(QStringLiteral("hi"));
        // With the cursor at the end, a line break turns "hi" into exactly "hi\n".
        editor.editor()->moveCursor(QTextCursor::End);
        // The key goes to the inner text widget, where typing would land, not to the pill around
        // it.
        press(editor.editor(), key, modifiers, autoRepeat);
        QCOMPARE(sent, submits);
        // Sending leaves the text alone; a line break is a plain "\n", never Qt's line separator.
        QCOMPARE(editor.text(), text);
    }

    // A placeholder wider than the pill ends in an ellipsis on its one line; the full text stays
    // the editor's accessible name and comes back when the pill is wide enough.
    void editorPlaceholderFitsOneLine()
    {
        const QString placeholder = QStringLiteral("问一句，比如「β2 激动剂怎么考」");
        // A 200-px-wide pill cannot fit this placeholder on one line.
        PillTextEditor editor(placeholder, 44, {});
        editor.resize(200, 60);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The placeholder the inner editor shows, as opposed to the full one passed in.
        const QString shown = editor.editor()->placeholderText();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // The shortened placeholder must fit inside the viewport's width.
        QVERIFY(QFontMetrics(editor.editor()->font()).horizontalAdvance(shown) < editor.editor()->viewport()->width());
        QCOMPARE(editor.editor()->accessibleName(), placeholder);
        editor.resize(600, 60);
        // Polled, since the new width reaches the editor through a resize event.
        QTRY_COMPARE(editor.editor()->placeholderText(), placeholder);
    }

    // While its text is being sent (read-only), Ctrl and the wheel scroll a long text as the wheel
    // alone does and leave its type and the pill's height as they were.
    void editorBeingSentNeverZooms()
    {
        PillTextEditor editor(QString(), 44, {});
        // setGrowth(120) and twenty lines give a text taller than the pill, so it has something to
        // scroll.
        editor.setGrowth(120);
        editor.setText(QStringLiteral("一行\n").repeated(20));
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Read-only is the state in which Qt's text edits zoom on Ctrl+wheel, which is the
        // behaviour under test.
        editor.setEditable(false);
        QScrollBar *bar = editor.editor()->verticalScrollBar();
        // Polled, since document layout and the scroll range update after showing.
        QTRY_VERIFY(bar->maximum() > 0);
        const QFont type = editor.editor()->font();
        const int height = editor.height();
        // -120 is one wheel notch towards the end of the text.
        turnWheel(editor.editor()->viewport(), QPoint(10, 10), -120, Qt::ControlModifier);
        QCOMPARE(editor.editor()->font(), type);
        QCOMPARE(editor.height(), height);
        // The wheel still scrolled, moving the bar off the top.
        QVERIFY(bar->value() > 0);
    }

    // Return pressed during an input-method composition belongs to the input method and must not
    // send.
    void editorReturnDuringCompositionIsTheInputMethods()
    {
        int sent = 0;
        PillTextEditor editor(QString(), 80, [&sent] { ++sent; });
        // Puts "ni" in the editor as uncommitted preedit.
        compose(editor.editor(), QStringLiteral("ni"));
        press(editor.editor(), Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(sent, 0);

        // Once the composition is committed, Return sends again.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QCoreApplication::sendEvent(editor.editor(), &commit);
        press(editor.editor(), Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(sent, 1);
        QVERIFY(editor.text().contains(QStringLiteral("你")));
    }

    // Rows vary whether a submit action exists and whether an input-method composition is open
    // when Return is pressed.
    void fieldReturnRunsOnlyTheSubmitAction_data()
    {
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<int>("submits");
        QTest::newRow("with an action") << true << false << 1;
        QTest::newRow("without an action") << false << false << 0;
        QTest::newRow("while composing") << true << true << 0;
    }

    void fieldReturnRunsOnlyTheSubmitAction()
    {
        QFETCH(bool, canSubmit);
        QFETCH(bool, composing);
        QFETCH(int, submits);

        // Return in the field must never reach the dialog's default button.
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        int sent = 0;
        auto *field =
            new PillTextField(QStringLiteral("搜索"), QStringLiteral("magnifyingglass"), std::nullopt,
                              canSubmit ? std::function<void()>([&sent] { ++sent; }) : std::function<void()>());
        auto *fallback = new QPushButton(QStringLiteral("默认"));
        // The spy below counts clicks on this default button.
        fallback->setDefault(true);
        layout->addWidget(field);
        layout->addWidget(fallback);
        QSignalSpy defaults(fallback, &QPushButton::clicked);
        dialog.show();
        // The key click goes to the field's inner line edit, which needs focus as a real keypress
        // would.
        field->lineEdit()->setFocus();
        if (composing)
            compose(field->lineEdit(), QStringLiteral("sou"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(sent, submits);
        // The default-button check runs only on the rows without a composition.
        if (!composing)
            QCOMPARE(defaults.count(), 0);
    }

    void loadingPillButtonIgnoresClicks()
    {
        PillButton button(QStringLiteral("保存"), QStringLiteral("checkmark"), PillButton::Style::Accent);
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // Clicking the capsule's centre lands on the drawn pill rather than on padding around it.
        const QPoint centre = button.capsuleRect().center().toPoint();

        // While loading, neither a mouse click nor Space emits clicked.
        button.setLoading(true);
        QTest::mouseClick(&button, Qt::LeftButton, {}, centre);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(button.isEnabled()); // loading is not the owner's disabled state

        // Ending the loading state makes clicks work again.
        button.setLoading(false);
        QTest::mouseClick(&button, Qt::LeftButton, {}, centre);
        QCOMPARE(clicks.count(), 1);
    }

    // Disabled, a button is dimmed to its owner's opacity; loading is never dimmed.
    void pillButtonDimsToItsOwnersOpacity()
    {
        PillButton button(QStringLiteral("发布"), std::nullopt, PillButton::Style::Ink);
        // Enabled and not loading, a button is fully opaque. Disabled, it takes the class default
        // until an owner sets its own value.
        QCOMPARE(button.opacity(), 1.0);
        button.setEnabled(false);
        QCOMPARE(button.opacity(), PillButton::disabledOpacity);
        button.setDisabledOpacity(0.55);
        QCOMPARE(button.opacity(), 0.55);
        button.setEnabled(true);
        // Loading on an enabled button keeps full opacity.
        button.setLoading(true);
        QCOMPARE(button.opacity(), 1.0);
    }

    // Each row gives a style and size and the title design size, icon size and padding expected.
    // Ink titles run larger than the other styles at the same size (14.5 against 13.5 at Regular);
    // compact uses a 12-px icon and 14/8 padding.
    void pillButtonHoverAndSizes_data()
    {
        QTest::addColumn<PillButton::Style>("style");
        QTest::addColumn<PillButton::Size>("size");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<double>("iconSize");
        QTest::addColumn<QMargins>("padding");
        QTest::newRow("regular") << PillButton::Style::Accent << PillButton::Size::Regular << 13.5 << 14.0
                                 << QMargins(20, 12, 20, 12);
        QTest::newRow("compact") << PillButton::Style::Soft << PillButton::Size::Compact << 12.5 << 12.0
                                 << QMargins(14, 8, 14, 8);
        QTest::newRow("ink regular") << PillButton::Style::Ink << PillButton::Size::Regular << 14.5 << 14.0
                                     << QMargins(20, 12, 20, 12);
        QTest::newRow("ink compact") << PillButton::Style::Ink << PillButton::Size::Compact << 13.0 << 12.0
                                     << QMargins(14, 8, 14, 8);
        QTest::newRow("large") << PillButton::Style::Accent << PillButton::Size::Large << 14.5 << 14.0
                               << QMargins(24, 15, 24, 15);
        QTest::newRow("ink large") << PillButton::Style::Ink << PillButton::Size::Large << 15.0 << 14.0
                                   << QMargins(24, 15, 24, 15);
    }

    void pillButtonHoverAndSizes()
    {
        QFETCH(PillButton::Style, style);
        QFETCH(PillButton::Size, size);
        QFETCH(double, titleSize);
        QFETCH(double, iconSize);
        QFETCH(QMargins, padding);
        PillButton button(QStringLiteral("继续"), QStringLiteral("arrow.right"), style, size);
        button.adjustSize();
        QCOMPARE(OrganicFont::designSize(button.titleFont()), titleSize);
        QCOMPARE(button.iconSize(), iconSize);
        QCOMPARE(button.padding(), padding);
        // Capsule height is the taller of the title's line height and the icon, rounded up, plus
        // top and bottom padding. For example, a Regular title line of 18.3 px gives ceil(18.3) =
        // 19, and 19 + 12 + 12 = 43.
        QCOMPARE(button.capsuleRect().height(),
                 std::ceil(std::max(QFontMetricsF(button.titleFont()).height(), iconSize)) + padding.top() +
                     padding.bottom());

        button.show();
        // Local, scene and global positions are all (5, 5). Sending the event directly checks
        // hover tracking without moving a real pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovering());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!button.isHovering());
    }

    void outlineButtonTurnsAccentUnderThePointer()
    {
        // Colours are a static function of style and hover, so no widget is needed.
        const PillButton::Colors rest = PillButton::colors(PillButton::Style::Outline, false);
        const PillButton::Colors hover = PillButton::colors(PillButton::Style::Outline, true);
        // Outline buttons have a fully transparent ground at rest and under the pointer; only
        // stroke and text change.
        QCOMPARE(rest.background.alpha(), 0);
        QCOMPARE(hover.background.alpha(), 0);
        QCOMPARE(rest.stroke, QColor(Organic::neutral400));
        QCOMPARE(hover.stroke, QColor(Organic::accent));
        QCOMPARE(rest.foreground, QColor(Organic::text));
        QCOMPARE(hover.foreground, QColor(Organic::accent700));
        // Outline buttons cast no shadow, while Ink ones do.
        QVERIFY(!PillButton::castsShadow(PillButton::Style::Outline));
        QVERIFY(PillButton::castsShadow(PillButton::Style::Ink));
    }

    // Latin letters are upper-cased, Chinese is unchanged, markup is upper-cased but stays literal
    // text, and empty stays empty.
    void upperCasing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latin and Chinese") << QStringLiteral("moodle 同步") << QStringLiteral("MOODLE 同步");
        QTest::newRow("Chinese only") << QStringLiteral("课程") << QStringLiteral("课程");
        QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>") << QStringLiteral("<B>X</B>");
        QTest::newRow("empty") << QString() << QString();
    }

    void upperCasing()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Eyebrow eyebrow(text, Organic::accent700);
        // The eyebrow shows the upper-cased text, keeps the caller's original as caption() and
        // never interprets markup.
        QCOMPARE(eyebrow.text(), shown);
        QCOMPARE(eyebrow.caption(), text);
        QCOMPARE(eyebrow.textFormat(), Qt::PlainText);
        // Tag upper-cases only when its third argument is true.
        QCOMPARE(Tag(text, Tag::Tone::Accent, true).displayText(), shown);
        QCOMPARE(Tag(text, Tag::Tone::Accent, false).displayText(), text);
    }

    // Expected fill on a 200-px track is the value clamped to 0–1 times 200. So 0.5 gives 100,
    // -0.3 gives 0, 1.7 and infinity give 200, and NaN gives 0.
    void progressBarClamps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("fill");
        QTest::newRow("below zero") << -0.3 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("half") << 0.5 << 100.0;
        QTest::newRow("full") << 1.0 << 200.0;
        QTest::newRow("above one") << 1.7 << 200.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 200.0;
    }

    void progressBarClamps()
    {
        QFETCH(double, value);
        QFETCH(double, fill);
        QCOMPARE(OrganicProgressBar::fillWidth(200, value), fill);
        OrganicProgressBar bar(value, 8, Organic::accent, Organic::neutral200);
        // A newly built bar shows its clamped value at once, as a fraction of the track: fill /
        // 200.
        QCOMPARE(bar.displayedFraction(), fill / 200);
    }

    void progressBarSpringsToNewValues()
    {
        AnimationClock clock;
        OrganicProgressBar bar(0.2, 8, Organic::accent, Organic::neutral200);
        bar.resize(200, 8);
        bar.show();
        // From 0.2 towards 0.8. Straight after the call the shown fraction is still under the
        // midpoint.
        bar.setValue(0.8);
        QVERIFY(bar.displayedFraction() < 0.5); // not a jump
        // A quarter of the progress spring's duration leaves the bar strictly between start and
        // target.
        clock.advanceBy(std::chrono::milliseconds(OrganicMotion::progressSpring().durationMs / 4));
        QVERIFY(bar.displayedFraction() > 0.2 && bar.displayedFraction() < 0.8); // on its way
        clock.settle();
        // After settling, the fraction reaches 0.8 to within floating-point noise.
        QVERIFY(qAbs(bar.displayedFraction() - 0.8) < 1e-9);
        // With animation off, a new value applies at once, and -1 clamps to 0.
        bar.setAnimationEnabled(false);
        bar.setValue(-1);
        QCOMPARE(bar.displayedFraction(), 0.0);
    }

    void errorStateRetry()
    {
        ErrorState without(QStringLiteral("网络不可用"));
        // Without a retry action there is no button at all, and no label mentions retrying.
        QVERIFY(without.findChildren<QAbstractButton *>().isEmpty());
        for (const QLabel *label : without.findChildren<QLabel *>())
            QVERIFY(!label->text().contains(QStringLiteral("重试")));

        int retries = 0;
        ErrorState with(QStringLiteral("<i>网络</i>不可用"), [&retries] { ++retries; });
        QVERIFY(with.retryButton());
        QCOMPARE(with.retryButton()->text(), QStringLiteral("重试"));
        with.show();
        // Two clicks run the action twice; the button stays usable after a retry.
        QTest::mouseClick(with.retryButton(), Qt::LeftButton);
        QTest::mouseClick(with.retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 2);
        // The message is plain text, so the "<i>" markup shows literally.
        QCOMPARE(with.messageLabel()->textFormat(), Qt::PlainText);
    }

    void emptyAndLoadingStatesShowOnlyTheCallersTexts()
    {
        // An empty detail string hides the detail label; only the title shows.
        EmptyState bare(QStringLiteral("还没有课程"), QString());
        bare.show();
        QVERIFY(bare.titleLabel()->isVisible());
        QVERIFY(!bare.detailLabel()->isVisible());
        EmptyState full(QStringLiteral("还没有课程"), QStringLiteral("连接 Moodle 后会出现在这里"));
        full.show();
        QVERIFY(full.detailLabel()->isVisible());
        // A detail that is given is shown and centred horizontally.
        QCOMPARE(full.detailLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        LoadingState loading(QStringLiteral("<b>正在载入</b>"));
        // The loading caption is plain text, so its markup is shown as typed.
        QCOMPARE(loading.label()->textFormat(), Qt::PlainText);
    }

    void hoverLiftRaisesTheCard()
    {
        AnimationClock clock;
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(30, 30, 30, 30);
        // Built with no shadow; enabling the hover lift gives the card its resting shadowSm,
        // checked below.
        auto *card =
            new OrganicCard(Organic::neutral100, 28, 20, Organic::Shadow::none(), new QLabel(QStringLiteral("卡片")));
        layout->addWidget(card);
        HoverLift *lift = card->setHoverLift(true);
        // A zero duration makes hover changes immediate, so geometry can be checked right after
        // each event.
        lift->setDuration(0);
        column.resize(400, 200);
        column.show();
        const QRect rest = card->geometry();
        QVERIFY(card->shadowCaster()->shadows().contains(Organic::shadowSm));

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(card, &enter);
        QVERIFY(lift->isHovering());
        // Hovering raises the card 2 px and swaps in the larger shadowMd.
        QCOMPARE(card->geometry(), rest.translated(0, -2));
        QVERIFY(card->shadowCaster()->shadows().contains(Organic::shadowMd));
        // The shadow follows the card, beside it in the same parent.
        QCOMPARE(card->shadowCaster()->parentWidget(), &column);
        QVERIFY(card->shadowCaster()->geometry().contains(card->geometry()));
        QVERIFY(card->shadowCaster()->geometry().top() < card->geometry().top());

        // A new layout pass keeps a hovered card lifted.
        column.resize(500, 260);
        // The resize triggers a layout pass that would put the card back at its resting place; the
        // lift must be reapplied after it.
        QCoreApplication::processEvents();
        QCOMPARE(card->y(), rest.y() - 2);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        // Leaving drops the card back to rest and restores the smaller shadow.
        QCOMPARE(card->y(), rest.y());
        QVERIFY(card->shadowCaster()->shadows().contains(Organic::shadowSm));

        // Animated, it passes through the way up rather than jumping.
        lift->setDuration(HoverLift::defaultDurationMs);
        // With the default duration, progress starts below 1 and reaches exactly 1 after settling,
        // ending 2 px up.
        lift->setHovering(true);
        QVERIFY(lift->progress() < 1);
        clock.settle();
        QCOMPARE(lift->progress(), 1.0);
        QCOMPARE(card->y(), rest.y() - 2);
    }

    void cardShadowsAreDrawnOnTheGround()
    {
        // A painted panel holding a tight row (no margins) holding the card: the shadow must not be
        // cut off at the row's edges, so it is drawn on the panel.
        QWidget panel;
        panel.setAutoFillBackground(true);
        auto *panelLayout = new QVBoxLayout(&panel);
        panelLayout->setContentsMargins(40, 40, 40, 40);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *card = new OrganicCard(Organic::neutral100, 28, 20, Organic::shadowMd, new QLabel(QStringLiteral("卡")));
        auto *inner = new OrganicCard(Organic::accent100, 12, 8, Organic::shadowSm, new QLabel(QStringLiteral("内")));
        card->contentLayout()->addWidget(inner);
        rowLayout->addWidget(card);
        panelLayout->addWidget(row);
        panelLayout->addStretch(1);
        panel.resize(500, 400);
        panel.show();

        // The caster belongs to the painted panel, not to the row whose margins are zero.
        OrganicShadowCaster *caster = card->shadowCaster();
        QCOMPARE(caster->parentWidget(), &panel);
        const QRect cardOnPanel(card->mapTo(&panel, QPoint(0, 0)), card->size());
        // Caster geometry is the card's rect in panel coordinates grown by the shadow's margins.
        // That reaches outside the row, so a caster inside the row would be clipped.
        QCOMPARE(caster->geometry(), cardOnPanel.marginsAdded(OrganicShadow::margins(Organic::shadowMd)));
        QVERIFY(!QRect(row->pos(), row->size()).contains(caster->geometry()));
        // A card nested in another card casts its shadow on the outer card.
        QCOMPARE(inner->shadowCaster()->parentWidget(), card); // a card is the ground of the cards in it

        // It follows the containers in between, not only the card itself.
        panelLayout->setContentsMargins(60, 70, 40, 40);
        QCoreApplication::processEvents();
        // The card moved only because the panel's margins changed, yet the caster moved with it.
        // Together with the earlier geometry check, this pins shadowMd's left and top margins at
        // 20 and 17.
        QCOMPARE(caster->geometry().topLeft(), card->mapTo(&panel, QPoint(0, 0)) - QPoint(20, 17));
        // Hiding any container between card and ground hides the shadow, and showing it again
        // brings the shadow back.
        row->hide();
        QVERIFY(caster->isHidden());
        row->show();
        QVERIFY(!caster->isHidden());
        // A container that cuts the card off (a page sliding in) hides the shadow until the card
        // is wholly in view again.
        row->setMinimumHeight(row->height());
        card->move(card->x(), row->height() - 4);
        QVERIFY(caster->isHidden());
        card->move(card->x(), 0);
        QVERIFY(!caster->isHidden());

        // Deleting the card also removes its caster from the panel.
        delete card;
        QVERIFY(panel.findChildren<OrganicShadowCaster *>().isEmpty());
    }

    void cardFillsItsColumnWithContentAtTheLeft()
    {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *content = new QLabel(QStringLiteral("短"));
        // Fixed-size content cannot stretch, so any space the card gets beyond it must sit to the
        // content's right.
        content->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *card = new OrganicCard(Organic::neutral100, 28, 20, Organic::shadowSm, content);
        layout->addWidget(card);
        column.resize(800, 200);
        column.show();
        // The card spans the whole 800-px column, and its content starts 20 px in, at the left.
        QCOMPARE(card->geometry(), QRect(0, 0, 800, card->height())); // edges line up with the column
        QCOMPARE(content->x(), 20);
    }

    void toggleLeavesItsStateToItsOwner()
    {
        AnimationClock clock;
        PillToggle toggle(QStringLiteral("全部"), false);
        toggle.show();
        QSignalSpy clicks(&toggle, &QAbstractButton::clicked);
        // The click is reported, but the toggle stays off and keeps the off text colour: only
        // setOn changes its state.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!toggle.isOn());
        QCOMPARE(toggle.textColor(), QColor(Organic::neutral700));

        // setOn checks the button at once while the colours fade. After settling, on means
        // neutral100 text on a text-coloured ground.
        toggle.setOn(true);
        QVERIFY(toggle.isChecked());
        QVERIFY(toggle.onProgress() < 1); // the colours fade rather than jump
        clock.settle();
        QCOMPARE(toggle.onProgress(), 1.0);
        QCOMPARE(toggle.textColor().rgb(), QColor(Organic::neutral100).rgb());
        QCOMPARE(toggle.backgroundColor().rgb(), QColor(Organic::text).rgb());
    }

    // The glide between two looks that toggles, rows and hover fades share.
    void onOffProgressGlidesOnlyOnScreen_data()
    {
        // A glide happens only when the widget is visible and the duration is above zero;
        // otherwise the change is a jump.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("glides");
        QTest::newRow("on screen") << true << 200 << true;
        QTest::newRow("hidden") << false << 200 << false;
        QTest::newRow("no duration") << true << 0 << false;
    }

    void onOffProgressGlidesOnlyOnScreen()
    {
        QFETCH(bool, shown);
        QFETCH(int, duration);
        QFETCH(bool, glides);
        QWidget widget;
        widget.setVisible(shown);
        // Parented to the widget, so its visibility decides whether it glides, and the widget's
        // destruction disposes of it.
        auto *progress = new OnOffProgress(&widget, false, duration);
        QList<qreal> values;
        connect(progress, &OnOffProgress::valueChanged, this, [&](qreal value) { values.append(value); });

        // setOn reports whether anything changed. Asking for the current state returns false and
        // emits nothing.
        QVERIFY(!progress->setOn(false)); // already off: nothing moves
        QVERIFY(values.isEmpty());
        QVERIFY(progress->setOn(true));
        QVERIFY(progress->isOn());
        // Right after setOn the value is below 1 exactly when it glides.
        QCOMPARE(progress->value() < 1, glides);
        // No AnimationClock here, so real time passes until the value reaches 1.
        QTRY_COMPARE(progress->value(), 1.0);
        // Emitted values only rise on the way to 1.
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(values.last(), 1.0);
        // A jump emits a single value, 1.
        if (!glides)
            QCOMPARE(values.size(), 1);
    }

    void onOffProgressTurnsBackFromWhereItIs()
    {
        QWidget widget;
        widget.show();
        // Ten seconds is long enough that the value is certainly still moving when sampled.
        OnOffProgress progress(&widget, true, 10'000);
        progress.setOn(false);
        // Waits until the value has started leaving 1.
        QTRY_VERIFY(progress.value() < 1);
        const qreal turn = progress.value();
        // A change of mind half-way turns back from the look as it is, not from either end.
        progress.setOn(true);
        // Reversing keeps the current value instead of jumping to 0 or 1, while isOn reports the
        // new target.
        QCOMPARE(progress.value(), turn);
        QVERIFY(progress.isOn());
    }

    void hoverStateFollowsThePointer()
    {
        QWidget widget;
        widget.show();
        auto *hover = new HoverState(&widget);
        QSignalSpy changes(hover, &HoverState::hoveringChanged);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &enter);
        // A second enter while already hovering changes nothing. With the leave, the spy sees two
        // changes, not three.
        QCoreApplication::sendEvent(&widget, &enter);
        QVERIFY(hover->isHovering());
        QCOMPARE(hover->progress(), 1.0); // no fade: the hover look is there at once
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
        QVERIFY(!hover->isHovering());
        QCOMPARE(changes.count(), 2);

        // A control that drops its hover state stops watching the pointer.
        delete hover;
        QCoreApplication::sendEvent(&widget, &enter);
    }

    // A group drawn again takes the open flag at once, in either look: the same content shows, the
    // chevron already turned, and a turn a click started does not carry on behind it.
    void collapsedSectionTakesTheOpenFlag_data()
    {
        // The card look has a neutral200 ground when closed; the plain look has none.
        QTest::addColumn<CollapsedSection::Look>("look");
        QTest::addColumn<QColor>("closedGround");
        QTest::newRow("card") << CollapsedSection::Look::Card << QColor(Organic::neutral200);
        QTest::newRow("plain") << CollapsedSection::Look::Plain << QColor(Qt::transparent);
    }
    void collapsedSectionTakesTheOpenFlag()
    {
        QFETCH(CollapsedSection::Look, look);
        AnimationClock clock;
        auto *content = new QLabel(QStringLiteral("正文"));
        CollapsedSection group(QStringLiteral("附录"), content, look);
        // QTEST compares the value against the current row's "closedGround" column.
        QTEST(group.background(), "closedGround");
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QVERIFY(!group.isOpen() && !content->isVisible());

        // setOpen applies at once: content visible and chevron at 90 degrees without any time
        // passing.
        group.setOpen(true);
        QVERIFY(group.isOpen());
        QCOMPARE(group.content(), content);
        QVERIFY(content->isVisible());
        QCOMPARE(group.chevronAngle(), 90.0);

        // A click closes it, turning the chevron back; opened again meanwhile, it stays open.
        QTest::mouseClick(group.header(), Qt::LeftButton);
        QVERIFY(!group.isOpen() && !content->isVisible());
        // Reopened while the click's chevron turn is under way. After settling it is still open
        // with the chevron at 90, so the click's turn did not finish behind it.
        group.setOpen(true);
        clock.settle();
        QVERIFY(group.isOpen() && content->isVisible());
        QCOMPARE(group.chevronAngle(), 90.0);

        // Closing through setOpen likewise sets the chevron to 0 at once.
        group.setOpen(false);
        QVERIFY(!content->isVisible());
        QCOMPARE(group.chevronAngle(), 0.0);
    }

    void screenScrollColumn_data()
    {
        QTest::addColumn<std::optional<int>>("maxWidth");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        // A 960 column in a 1400 window is centred at (1400 - 960) / 2 = 220. In an 800 window it
        // shrinks to 800 - 2 × 44 = 712 at x 44. With no maximum it fills 1400 - 88 = 1312.
        QTest::newRow("centred column") << std::optional<int>(960) << 1400 << 220 << 960;
        QTest::newRow("column wider than the window") << std::optional<int>(960) << 800 << 44 << 712;
        QTest::newRow("full width") << std::optional<int>() << 1400 << 44 << 1312;
    }

    void screenScrollColumn()
    {
        QFETCH(std::optional<int>, maxWidth);
        QFETCH(int, windowWidth);
        QFETCH(int, x);
        QFETCH(int, width);
        auto *content = new QWidget;
        content->setMinimumHeight(200);
        ScreenScroll scroll(maxWidth, content);
        scroll.resize(windowWidth, 900);
        scroll.show();
        // The content's top sits at ScreenScroll::insetTop; its height stays at its 200 minimum.
        QCOMPARE(content->geometry(), QRect(x, ScreenScroll::insetTop, width, 200));
    }

    void screenScrollScrollsTallContent()
    {
        auto *content = new QWidget;
        content->setMinimumHeight(2000);
        ScreenScroll scroll(960, content);
        scroll.resize(1000, 600);
        scroll.show();
        // The scroll range covers the 2000-px content plus the top and bottom insets, less the
        // 600-px viewport.
        QVERIFY(scroll.verticalScrollBar()->maximum() >=
                2000 + ScreenScroll::insetTop + ScreenScroll::insetBottom - 600);
    }

    void screenHeaderRows()
    {
        ScreenHeader bare(QStringLiteral("<b>课程</b>"), std::nullopt, std::nullopt,
                          new QPushButton(QStringLiteral("新建")));
        bare.resize(900, bare.sizeHint().height());
        bare.show();
        // Without a kicker or subtitle, those labels stay hidden.
        QVERIFY(!bare.kickerLabel()->isVisible());
        QVERIFY(!bare.subtitleLabel()->isVisible());
        // The title is plain text, so "<b>" is not rendered as bold.
        QCOMPARE(bare.titleLabel()->textFormat(), Qt::PlainText);
        // The trailing widget's bottom lines up with the header's last visible row, here the
        // title.
        QCOMPARE(bare.titleLabel()->geometry().bottom(), bare.trailing()->geometry().bottom());

        ScreenHeader full(QStringLiteral("课程"), QStringLiteral("moodle"), QStringLiteral("本学期的课程"),
                          new QPushButton(QStringLiteral("新建")));
        full.resize(900, full.sizeHint().height());
        full.show();
        // The kicker is shown upper-cased.
        QCOMPARE(full.kickerLabel()->text(), QStringLiteral("MOODLE"));
        // QRect::bottom() is top + height - 1, hence the - 1 when measuring the 8-px gaps between
        // rows.
        QCOMPARE(full.titleLabel()->y() - full.kickerLabel()->geometry().bottom() - 1, 8);
        QCOMPARE(full.subtitleLabel()->y() - full.titleLabel()->geometry().bottom() - 1, 8);
        // With a subtitle, the subtitle is the last row the trailing widget aligns with.
        QCOMPARE(full.subtitleLabel()->geometry().bottom(), full.trailing()->geometry().bottom());
    }

    void roundIconButton()
    {
        RoundIconButton close(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm);
        // 14.4 is 0.4 of the 36-px diameter.
        QCOMPARE(close.iconSize(), 14.4);
        QCOMPARE(close.circleRect().size(), QSizeF(36, 36));
        // The tooltip stays empty unless the optional last argument supplies one.
        QVERIFY(close.toolTip().isEmpty());
        RoundIconButton helped(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm,
                               QStringLiteral("关闭"));
        QCOMPARE(helped.toolTip(), QStringLiteral("关闭"));
    }

    // Only focus that came from the keyboard rings a control: not the focus a click gives, nor
    // the one Qt hands the first control when a window opens. The ring is drawn, and goes again
    // with the focus.
    void focusRingFollowsTheKeyboard_data()
    {
        // Reasons are stored as int and cast back to Qt::FocusReason in the test. Tab, Backtab and
        // Shortcut should ring; Mouse, ActiveWindow and Other should not.
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("ring");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("backtab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << true;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
        QTest::newRow("window opened") << int(Qt::ActiveWindowFocusReason) << false;
        QTest::newRow("other") << int(Qt::OtherFocusReason) << false;
    }

    void focusRingFollowsTheKeyboard()
    {
        QFETCH(int, reason);
        QFETCH(bool, ring);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *elsewhere = new QLineEdit;
        column->addWidget(elsewhere);
        // One control of each kind that shares FocusRingButton, all checked the same way.
        const std::vector<FocusRingButton *> controls{
            new PillButton(QStringLiteral("继续"), std::nullopt, PillButton::Style::Outline),
            new PillToggle(QStringLiteral("全部")),
            new RoundIconButton(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm)};
        for (FocusRingButton *control : controls)
            column->addWidget(control);
        window.show();
        // Focus calls take effect only in the active window, so activation is forced and waited
        // for.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (FocusRingButton *control : controls) {
            // Focus first goes to the line edit, so each control starts unfocused and the picture
            // taken next has no ring.
            elsewhere->setFocus(Qt::TabFocusReason);
            QVERIFY(elsewhere->hasFocus());
            const QImage plain = control->grab().toImage();
            control->setFocus(Qt::FocusReason(reason));
            QVERIFY(control->hasFocus());
            QCOMPARE(control->showsFocusRing(), ring);
            // The rendered picture differs from the plain one exactly when a ring is expected.
            QCOMPARE(control->grab().toImage() != plain, ring);
            elsewhere->setFocus(Qt::TabFocusReason);
            QVERIFY(!control->showsFocusRing());
            // Once focus moves away, the ring is gone and the control draws exactly as before.
            QCOMPARE(control->grab().toImage(), plain);
        }
    }

    void toastComesAndGoes()
    {
        AnimationClock clock;
        QWidget window;
        window.resize(600, 400);
        auto *toast = new ToastView(QStringLiteral("已保存"), &window);
        window.show();
        // The toast lets mouse events through to whatever is beneath it and stays hidden until
        // presented.
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!toast->isVisible());

        toast->present();
        QVERIFY(toast->isVisible());
        // Straight after present(), the entrance has barely begun; settling brings presentation to
        // 1.
        QVERIFY(toast->presentation() < 0.5);
        clock.settle();
        QVERIFY(qAbs(toast->presentation() - 1) < 1e-9);

        QSignalSpy dismissed(toast, &ToastView::dismissed);
        toast->dismiss();
        // dismiss() starts an exit. The toast stays visible, and dismissed is emitted only once
        // the exit completes.
        QVERIFY(toast->isVisible()); // still moving out
        QCOMPARE(dismissed.count(), 0);
        clock.settle();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!toast->isVisible());

        // With both durations at zero, presenting and dismissing take effect at once, and
        // dismissed is still emitted.
        toast->setTransitionDurations(0, 0);
        toast->present();
        QCOMPARE(toast->presentation(), 1.0);
        toast->dismiss();
        QVERIFY(!toast->isVisible());
        QCOMPARE(dismissed.count(), 2);
    }
};

ORVANE_TEST_MAIN(TestDesignControls)
#include "tst_designcontrols.moc"

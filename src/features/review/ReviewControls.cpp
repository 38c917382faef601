/*
 * Paints the review screen's custom controls. ReviewControl is the shared base: it never takes
 * focus, tracks hover through a HoverState with a 180 ms fade, and can attach one
 * OrganicShadowCaster that it creates on demand and deletes in its destructor. The flip button,
 * grade tiles and close button each paint themselves and blend their colours by hoverProgress. The
 * close button also listens for Esc across the window. ReviewActionButton only restyles
 * PillButton, and ReviewDashedRule draws a dashed line that lets mouse events pass.
 */
#include "features/review/ReviewControls.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadowCaster.h"
#include "design/text/DrawableText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

#include <cmath>

// ---------------------------------------------------------------------------------------------

ReviewControl::ReviewControl(QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverState(this, hoverFadeMs))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

ReviewControl::~ReviewControl()
{
    // m_caster is a QPointer, so if the caster is already gone this deletes null, which does
    // nothing.
    delete m_caster;
}

bool ReviewControl::isHovering() const
{
    return m_hover->isHovering();
}

qreal ReviewControl::hoverProgress() const
{
    return m_hover->progress();
}

void ReviewControl::castShadow(const Organic::Shadow &shadow, qreal cornerRadius)
{
    // The caster is made on the first call only; later calls replace its single shadow.
    if (!m_caster)
        m_caster = new OrganicShadowCaster(this, cornerRadius);
    m_caster->setShadows({shadow});
}

void ReviewControl::setShadowRadius(qreal cornerRadius)
{
    // Before any castShadow call there is no caster, and this does nothing.
    if (m_caster)
        m_caster->setCornerRadius(cornerRadius);
}

// ---------------------------------------------------------------------------------------------

ReviewFlipButton::ReviewFlipButton(QWidget *parent)
    : ReviewControl(parent)
{
    setText(QStringLiteral("点一下看答案"));
    setToolTip(QStringLiteral("空格翻面"));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    castShadow(Organic::shadowMd, 0);
}

QSize ReviewFlipButton::sizeHint() const
{
    const QFontMetricsF metrics(OrganicFont::heading(15.5));
    // The hint adds 80 to the text's advance and 34 to its line height. For example, a label 100
    // wide gives a hint 180 wide.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 80)), int(std::ceil(metrics.height() + 34))};
}

QSize ReviewFlipButton::minimumSizeHint() const
{
    // The width may fall to 120, but the height stays the full line plus padding.
    return {120, sizeHint().height()};
}

void ReviewFlipButton::resizeEvent(QResizeEvent *event)
{
    ReviewControl::resizeEvent(event);
    // The radius follows the height: half of it makes the shadow match the capsule's round ends
    // after every resize.
    setShadowRadius(height() / 2.0);
}

void ReviewFlipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.setPen(Qt::NoPen);
    // The fill blends from the text colour to accent900 as hoverProgress goes from 0 to 1.
    painter.setBrush(Organic::mix(Organic::text, Organic::accent900, hoverProgress()));
    // A corner radius of half the height gives fully round ends at any width.
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setFont(OrganicFont::heading(15.5));
    painter.setPen(Organic::neutral100);
    painter.drawText(shape, Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr qreal tileRadius = 28;

QFont emojiFont()
{
    QFont font = QApplication::font();
    // One font builder serves face, sizeHint and paintEvent, so the emoji is measured and drawn
    // the same way.
    font.setPointSizeF(OrganicFont::qtPointSize(24));
    return font;
}

} // namespace

ReviewGradeTile::ReviewGradeTile(ReviewGrade grade, const QString &next, QWidget *parent)
    : ReviewControl(parent)
    , m_grade(grade)
    , m_next(next)
{
    setText(ReviewGrades::label(grade));
    setToolTip(helpText(grade, next));
    setAccessibleName(accessibleText(grade, next));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    castShadow(Organic::shadowMd, tileRadius);
}

QString ReviewGradeTile::helpText(ReviewGrade grade, const QString &next)
{
    return QStringLiteral("%1 · %2（%3）").arg(ReviewGrades::label(grade), next, ReviewGrades::keyGlyph(grade));
}

QString ReviewGradeTile::accessibleText(ReviewGrade grade, const QString &next)
{
    return QStringLiteral("%1，%2").arg(ReviewGrades::label(grade), next);
}

QColor ReviewGradeTile::fill(ReviewGrade grade, bool hovering)
{
    switch (grade) {
    case ReviewGrade::Again:
        return hovering ? Organic::accent600 : Organic::accent;
    case ReviewGrade::Hard:
        return hovering ? Organic::accent300 : Organic::accent200;
    case ReviewGrade::Good:
        return hovering ? Organic::sage600 : Organic::accent2;
    }
    // This is reached only for a value outside the three enumerators, which fall back to the Again
    // fill.
    return Organic::accent;
}

QColor ReviewGradeTile::ink(ReviewGrade grade)
{
    // Hard alone takes accent800 ink; Again and Good take white.
    return grade == ReviewGrade::Hard ? Organic::accent800 : QColor(Qt::white);
}

QString ReviewGradeTile::face() const
{
    return drawableText(ReviewGrades::emoji(m_grade), emojiFont());
}

QSize ReviewGradeTile::sizeHint() const
{
    // The height is the sum of paintEvent's stack: 16 above, three lines with 3 between them, 16
    // below, and hoverLift. The width of 140 is only a preference.
    const qreal emoji = QFontMetricsF(emojiFont()).height();
    const qreal label = QFontMetricsF(OrganicFont::body(13, QFont::Bold)).height();
    const qreal next = QFontMetricsF(OrganicFont::body(11, QFont::DemiBold)).height();
    // Room above for the lift under the pointer.
    return {140, int(std::ceil(16 + emoji + 3 + label + 3 + next + 16 + hoverLift))};
}

QSize ReviewGradeTile::minimumSizeHint() const
{
    // The width may shrink to 80, but the height stays full so no line is cut.
    return {80, sizeHint().height()};
}

void ReviewGradeTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lift = hoverLift * hoverProgress();
    // The shape is always hoverLift shorter than the widget and moves up by lift. At rest it spans
    // 2 to h, fully hovered 0 to h−2, and halfway 1 to h−1.
    const QRectF shape = QRectF(rect()).adjusted(0, hoverLift - lift, 0, -lift);
    painter.setPen(Qt::NoPen);
    // The fill is blended rather than switched, so it follows the hover fade.
    painter.setBrush(Organic::mix(fill(m_grade, false), fill(m_grade, true), hoverProgress()));
    painter.drawRoundedRect(shape, tileRadius, tileRadius);

    const QColor color = ink(m_grade);
    const QFont emoji = emojiFont();
    const QFont label = OrganicFont::body(13, QFont::Bold);
    const QFont next = OrganicFont::body(11, QFont::DemiBold);
    qreal y = shape.top() + 16;
    // Each line is centred in a box inset 10 on both sides and as tall as its font's line. y then
    // advances by that height plus 3, which matches the gaps in sizeHint.
    const auto line = [&](const QFont &font, const QString &text, qreal opacity) {
        const qreal height = QFontMetricsF(font).height();
        painter.setFont(font);
        painter.setOpacity(opacity);
        painter.setPen(color);
        painter.drawText(QRectF(shape.left() + 10, y, shape.width() - 20, height), Qt::AlignCenter, text);
        y += height + 3;
    };
    // A face no installed font has would be an empty box: its line stays blank then.
    line(emoji, face(), 1);
    line(label, ReviewGrades::label(m_grade), 1);
    line(next, m_next, 0.78);
}

// ---------------------------------------------------------------------------------------------

ReviewCloseButton::ReviewCloseButton(QWidget *parent)
    : ReviewControl(parent)
{
    setToolTip(QStringLiteral("关闭复习（Esc）"));
    setAccessibleName(QStringLiteral("关闭复习"));
    setFixedSize(40, 40);
    castShadow(Organic::shadowSm, 20);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut lets Esc fire anywhere in this window, even though the button never has
    // focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &ReviewCloseButton::fire);
    // Esc and clicks both go through fire, so the text-field check applies to each.
    connect(this, &QAbstractButton::clicked, this, &ReviewCloseButton::fire);
}

bool ReviewCloseButton::textFieldHasFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A QLineEdit or QPlainTextEdit counts even when read-only, while a QTextEdit counts only if
    // editable. So read-only views such as ReviewProseText do not block closing.
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus))
        return true;
    const auto *editor = qobject_cast<const QTextEdit *>(focus);
    return editor && !editor->isReadOnly();
}

void ReviewCloseButton::fire()
{
    if (textFieldHasFocus())
        return;
    Q_EMIT closeRequested();
}

QSize ReviewCloseButton::sizeHint() const
{
    return {40, 40};
}

void ReviewCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Organic::mix(Organic::neutral100, Organic::accent200, hoverProgress()));
    painter.drawEllipse(QRectF(rect()));
    const qreal size = 15;
    // The icon pixmap is requested at the device pixel ratio and drawn centred in a 15-wide
    // square. In the 40-by-40 button that square starts at 12.5, 12.5.
    const QPixmap mark = OrganicIcon::pixmap(QStringLiteral("xmark"), size, Organic::text, devicePixelRatioF());
    painter.drawPixmap(QRectF((width() - size) / 2, (height() - size) / 2, size, size), mark, QRectF(mark.rect()));
}

// ---------------------------------------------------------------------------------------------

ReviewActionButton::ReviewActionButton(const QString &title, Style style, QWidget *parent)
    : PillButton(title, std::nullopt, style == Style::Ink ? PillButton::Style::Ink : PillButton::Style::Outline,
                 PillButton::Size::Regular, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QFont ReviewActionButton::titleFont() const
{
    return pillStyle() == PillButton::Style::Ink ? OrganicFont::heading(15) : OrganicFont::body(13.5, QFont::Bold);
}

QMargins ReviewActionButton::padding() const
{
    const int side = pillStyle() == PillButton::Style::Ink ? 28 : 26;
    return {side, 15, side, 15};
}

// ---------------------------------------------------------------------------------------------

ReviewDashedRule::ReviewDashedRule(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through the rule to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ReviewDashedRule::sizeHint() const
{
    return {100, 2};
}

void ReviewDashedRule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Organic::neutral400, 1.5, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt measures dashes in pen widths: 6 on and 5 off in points.
    pen.setDashPattern({6 / 1.5, 5 / 1.5});
    painter.setPen(pen);
    // The line is drawn at y 0.75, half of the 1.5 pen width, so the stroke sits fully inside the
    // 2-high widget.
    painter.drawLine(QPointF(0, 0.75), QPointF(width(), 0.75));
}

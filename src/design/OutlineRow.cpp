/*
 * A clickable row that stands for one lesson and runs the given action when clicked. A number
 * badge paints itself from the row's badge() and index() each time it is drawn. The title and
 * detail sit in a vertical block centred between stretches, and full-size rows add a status label
 * and a chevron. A HoverState fade repaints the rounded background, which is fully tinted when the
 * row is active. setLesson() updates the same child widgets in place and rebuilds the accessible
 * name from the index, title and progress.
 */
#include "design/OutlineRow.h"

#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Corner radius of the row's rounded background in paintEvent.
constexpr qreal radius = 20;
// Side of the badge square; the circle fills it completely.
constexpr int badgeSize = 24;

// The numbered or checked circle in front of the title.
class NumberBadge : public QWidget
{
public:
    // Keeps a reference to the row and reads badge() and index() at each paint, so setLesson()
    // only has to call update(). The row's layout makes the badge a child of the row, so it goes
    // with the row.
    NumberBadge(const OutlineRow &row)
        : m_row(row)
    {
        setFixedSize(badgeSize, badgeSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const OutlineRow::Badge badge = m_row.badge();
        // badge() checks progress first, so a finished lesson takes accent2 even when it is also
        // active or current.
        const QColor fill = badge == OutlineRow::Badge::Done          ? Organic::accent2
                            : badge == OutlineRow::Badge::Highlighted ? Organic::accent
                                                                      : Organic::neutral200;
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        // A finished lesson shows a check mark instead of its number; the return skips the text.
        if (badge == OutlineRow::Badge::Done) {
            QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            const QPointF c = QRectF(rect()).center();
            // With the 24-pixel badge the centre is (12, 12), so the check runs through (7.5,
            // 12.3), (10.6, 15.4) and (16.6, 8.6).
            painter.drawPolyline(QPolygonF({c + QPointF(-4.5, 0.3), c + QPointF(-1.4, 3.4), c + QPointF(4.6, -3.4)}));
            return;
        }
        painter.setPen(badge == OutlineRow::Badge::Highlighted ? Qt::white : Organic::neutral700);
        painter.setFont(OrganicFont::fixedBody(11.5, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_row.index()));
    }

private:
    const OutlineRow &m_row;
};

// A button's children take its button-text role; these labels are drawn in their own colours.
QLabel *rowLabel(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = plainLabel(text, font, color);
    // setLesson() recolours the status through this WindowText role, so the label must read its
    // colour from it.
    label->setForegroundRole(QPalette::WindowText);
    // A press on the label falls through to the row, so the button gets the click.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A click on a text is the row's.
ClampedText *rowText(const QString &text, const QFont &font, const QColor &color, int maxLines)
{
    auto *clamped = new ClampedText(text, font, color, maxLines);
    clamped->setAttribute(Qt::WA_TransparentForMouseEvents);
    return clamped;
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the colour's own alpha, so a colour that is already translucent keeps its proportion;
    // an alpha of 1.0 with a factor of 0.35 gives 0.35.
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

OutlineRow::OutlineRow(int index, const QString &title, const std::optional<QString> &detail, qint64 progress,
                       bool isCurrent, bool isActive, bool compact, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_index(index)
    , m_progress(progress)
    , m_current(isCurrent)
    , m_active(isActive)
    , m_compact(compact)
    , m_hover(new HoverState(this, hoverDurationMs, QEasingCurve::OutCubic))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Repaints at every step of the hover fade, so the background follows the animation.
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, qOverload<>(&QWidget::update));
    // With no action, clicks are still emitted but nothing is connected to them.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });

    auto *row = new QHBoxLayout(this);
    // Compact rows use 11-pixel vertical margins; full-size rows use 13.
    row->setContentsMargins(12, compact ? 11 : 13, 12, compact ? 11 : 13);
    row->setSpacing(11);
    m_badge = new NumberBadge(*this);
    m_badge->setObjectName(QStringLiteral("outlineRowBadge"));
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    // The texts stand centred on the badge as one block: a title draws its lines from its top,
    // so given the badge's height a one-line title would stand above the badge's middle. Longer
    // texts make the row taller and the badge stays at its middle.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    // Active rows get a bold, accent-coloured title. Compact titles wrap to at most 3 lines,
    // full-size titles to 2.
    m_title = rowText(title, OrganicFont::body(compact ? 13 : 14.5, isActive ? QFont::Bold : QFont::DemiBold),
                      isActive ? Organic::accent900 : Organic::neutral800, compact ? 3 : 2);
    m_title->setObjectName(QStringLiteral("outlineRowTitle"));
    texts->addWidget(m_title);
    if (!compact) {
        // The detail widget is built even when it is empty, so setLesson() can show it later.
        m_detail = rowText(detail.value_or(QString()), OrganicFont::body(12), Organic::neutral600, 1);
        m_detail->setObjectName(QStringLiteral("outlineRowDetail"));
        if (!detail || detail->isEmpty())
            m_detail->hide(); // only hidden here: shown before it has a parent, it would open as a window
        texts->addWidget(m_detail);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    if (!compact) {
        // The 100 threshold matches statusTextFor() and badge(): sage for finished, accent
        // otherwise.
        m_status = rowLabel(statusTextFor(progress), OrganicFont::fixedBody(11.5, QFont::Bold),
                            progress >= 100 ? Organic::sage700 : Organic::accent700);
        row->addWidget(m_status, 0, Qt::AlignVCenter);
        row->addWidget(symbolLabel(QStringLiteral("chevron.right"), 11, Organic::neutral400), 0, Qt::AlignVCenter);
    }
    setText(title);
    // Called after m_index and m_progress are set, because describe() reads them.
    describe(title);
}

void OutlineRow::setLesson(int index, const QString &title, const std::optional<QString> &detail, qint64 progress,
                           bool isCurrent, bool isActive)
{
    m_index = index;
    m_progress = progress;
    m_current = isCurrent;
    m_active = isActive;
    setText(title);
    m_title->setText(title);
    // The font is rebuilt because the weight follows the active state.
    m_title->setFont(OrganicFont::body(m_compact ? 13 : 14.5, isActive ? QFont::Bold : QFont::DemiBold));
    m_title->setColor(isActive ? Organic::accent900 : Organic::neutral800);
    if (m_detail) {
        m_detail->setText(detail.value_or(QString()));
        // Same rule as in the constructor: the detail is hidden when it is absent or empty.
        m_detail->setVisible(detail && !detail->isEmpty());
    }
    if (m_status) {
        m_status->setText(statusTextFor(progress));
        // Changes only WindowText in a copy of the palette, then sets the copy back.
        QPalette statusInk = m_status->palette();
        statusInk.setColor(QPalette::WindowText, progress >= 100 ? Organic::sage700 : Organic::accent700);
        m_status->setPalette(statusInk);
    }
    describe(title);
    // The badge draws from the row's fields, so it needs its own repaint. The row repaints for its
    // background.
    m_badge->update();
    update();
}

void OutlineRow::describe(const QString &title)
{
    // For example, index 3, title "X" and progress 40 give "第 3 节 X，进度 40%".
    setAccessibleName(
        QStringLiteral("第 ") + QString::number(m_index) + QStringLiteral(" 节 ") + title + QStringLiteral("，") +
        (m_progress >= 100 ? QStringLiteral("已完成")
                           : QStringLiteral("进度 ") + QString::number(m_progress) + QStringLiteral("%")));
}

bool OutlineRow::isHovering() const
{
    return m_hover->isHovering();
}

OutlineRow::Badge OutlineRow::badge() const
{
    // Progress of 100 or more wins over the active and current flags.
    if (m_progress >= 100)
        return Badge::Done;
    return m_active || m_current ? Badge::Highlighted : Badge::Plain;
}

QString OutlineRow::statusText() const
{
    // Null in the compact variant, so the result is an empty string.
    return m_status ? m_status->text() : QString();
}

QString OutlineRow::statusTextFor(qint64 progress)
{
    // For example, 150 gives the finished text, 42 gives "42%", and 0 or less gives the
    // not-started text.
    if (progress >= 100)
        return QStringLiteral("已完成");
    if (progress >= 1)
        return QString::number(progress) + QStringLiteral("%");
    return QStringLiteral("未开始");
}

QColor OutlineRow::backgroundColor() const
{
    // An active row keeps its full tint whatever the hover state.
    if (m_active)
        return Organic::accent100;
    // Otherwise the tint grows with hover progress up to 0.7 of accent100's alpha; at progress 0.5
    // it is 0.35.
    return withAlpha(Organic::accent100, 0.7 * m_hover->progress());
}

void OutlineRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    // Fills the whole widget with no outline.
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

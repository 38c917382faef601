/*
 * Builds today's timeline: row cards with a time, a two-line title with a kind tag and an optional
 * detail; a rail that lays them out in a KeyedColumn and paints a line and dots beside them; and a
 * dashed empty-state card. The rail hands the column a key, a factory for new rows and an updater
 * for rows it keeps by id. It filters each button's move and resize events to repaint the dots. A
 * click passes the button's current row to the open callback.
 */
#include "features/home/HomeTimeline.h"

#include "design/HoverLift.h"
#include "design/KeyedColumn.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

HomeTimelineRowButton::HomeTimelineRowButton(const HomeTimelineRow &row, QWidget *parent)
    : CardButton(Organic::neutral100, 26, QMargins(20, 16, 20, 16), Organic::Shadow::none(), parent)
    , m_row(row)
{
    setHoverLift(true);
    auto *card = new QHBoxLayout;
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(16);

    // Starts empty; setRow fills in the time and every other part.
    m_time = plainLabel(QString(), OrganicFont::fixedHeading(19), Organic::accent700);
    card->addWidget(m_time, 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(9);
    m_title = new ClampedText(QString(), OrganicFont::body(16, QFont::Bold), Organic::text, 2);
    titleLine->addWidget(m_title, 1, Qt::AlignVCenter);
    m_kind = new Tag(QString(), Tag::Tone::Sage, true);
    titleLine->addWidget(m_kind, 0, Qt::AlignVCenter);
    middle->addLayout(titleLine);
    m_detail = new ClampedText(QString(), OrganicFont::body(12.5), Organic::neutral600, 2);
    middle->addWidget(m_detail);
    card->addLayout(middle, 1);
    auto *chevron = symbolLabel(QStringLiteral("chevron.right"), chevronSize, Organic::neutral400);
    chevron->setObjectName(QStringLiteral("homeTimelineChevron"));
    card->addWidget(chevron, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(card);

    // The description is the same for every row; the accessible name is set per row in setRow.
    setAccessibleDescription(QStringLiteral("打开"));
    // Filling through setRow gives one path for the first digest and for later ones.
    setRow(row);
}

void HomeTimelineRowButton::setRow(const HomeTimelineRow &row)
{
    // Each setter leaves a part that keeps its text as it is.
    m_time->setText(row.time);
    // The time column is at least timeColumnWidth wide so times line up across rows, and wider
    // when a time needs it: an advance of 70.2 gives 73, past 62.
    const int timeWidth = int(std::ceil(QFontMetricsF(m_time->font()).horizontalAdvance(row.time))) + 2;
    m_time->setMinimumWidth(std::max(timeColumnWidth, timeWidth));
    m_title->setText(row.title);
    if (m_kind->text() != row.kind)
        m_kind->setText(row.kind);
    m_detail->setText(row.detail);
    // An empty detail hides its text, which also makes detailText() return null.
    m_detail->setHidden(row.detail.isEmpty());
    setAccessibleName(row.kind + QStringLiteral(" ") + row.title);
    // Stored after the widgets are updated; clicks read the row from here.
    m_row = row;
}

ClampedText *HomeTimelineRowButton::detailText() const
{
    return m_detail->isHidden() ? nullptr : m_detail;
}

HomeTimelineRail::HomeTimelineRail(const std::vector<HomeTimelineRow> &rows,
                                   std::function<void(const HomeTimelineRow &)> onOpen, QWidget *parent)
    : QWidget(parent)
    , m_onOpen(std::move(onOpen))
{
    auto *stack = new QVBoxLayout(this);
    // The left margin of gutter width leaves room for the line and the dots to the left of the
    // cards.
    stack->setContentsMargins(gutter, 0, 0, 0);
    stack->setSpacing(0);
    m_rows = new KeyedColumn(11);
    stack->addWidget(m_rows);
    setRows(rows);
}

void HomeTimelineRail::setRows(const std::vector<HomeTimelineRow> &rows)
{
    // Rows are keyed by id: a new id gets a button from the factory, and a kept id has its button
    // updated by the last function.
    m_rows->setRows(
        rows, [](const HomeTimelineRow &row) { return row.id; },
        [this](const HomeTimelineRow &row) {
            auto *button = new HomeTimelineRowButton(row);
            // The row as it is at the click: a kept row may have changed since it was made.
            connect(button, &CardButton::clicked, this, [this, button] { m_onOpen(button->row()); });
            // The dots sit in the gutter beside the rows, outside them: they follow the rows' moves.
            button->installEventFilter(this);
            return button;
        },
        [](HomeTimelineRowButton *button, const HomeTimelineRow &row) { button->setRow(row); });
    // Repaints so dots for added or removed rows appear or vanish.
    update();
}

std::vector<HomeTimelineRowButton *> HomeTimelineRail::rowButtons() const
{
    const QList<HomeTimelineRowButton *> buttons = m_rows->rowsAs<HomeTimelineRowButton>();
    // Copies the column's QList into the vector the header returns.
    return {buttons.begin(), buttons.end()};
}

bool HomeTimelineRail::eventFilter(QObject *watched, QEvent *event)
{
    // Any move or resize of a watched row repaints the whole rail; the event is never consumed.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

void HomeTimelineRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line: 3 wide, 8 in, from 12 below the top to 26 above the bottom.
    const QRectF line(8, 12, 3, std::max(0, height() - 12 - 26));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Organic::accent300);
    painter.drawRoundedRect(line, 1.5, 1.5);
    // A dot beside each card, 26 below its top, in the gutter over the line.
    for (const HomeTimelineRowButton *button : rowButtons()) {
        // Mapped into rail coordinates, so the corner includes the gutter margin.
        const QPoint corner = button->mapTo(this, QPoint(0, 0));
        // With the card's x at the 28-point margin the dot spans x 0 to 18, centred at 9, across
        // the line at x 8 to 11.
        const QRectF dot(corner.x() - gutter, corner.y() + 26, 18, 18);
        painter.setPen(Qt::NoPen);
        // The background-filled disc first covers the line under the dot, so the ring reads as a
        // hollow marker.
        painter.setBrush(Organic::bg);
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Organic::accent, 4));
        // A 4-point ring centred 2 points inside the filled circle: it reaches its edge.
        painter.drawEllipse(dot.adjusted(2, 2, -2, -2));
    }
}

HomeTimelineEmpty::HomeTimelineEmpty(std::function<void()> onCourses, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 36, 24, 36);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    // Stretches above and below centre the content vertically inside the box.
    stack->addStretch(1);
    auto *symbol = symbolLabel(QStringLiteral("calendar"), 26, Organic::accent400);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    m_title = plainLabel(QStringLiteral("今天还没有安排"), OrganicFont::heading(22), Organic::text);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    auto *detail = plainLabel(QStringLiteral("先去课程里挑一节开始，到期卡片和 Deadline 会自动排进这里。"),
                              OrganicFont::body(13.5), Organic::neutral600, true);
    detail->setAlignment(Qt::AlignHCenter);
    // Caps the centred detail at 420 points wide.
    detail->setMaximumWidth(420);
    stack->addWidget(detail, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    m_button = new PillButton(QStringLiteral("去看课程"), std::nullopt, PillButton::Style::Soft);
    connect(m_button, &QAbstractButton::clicked, this, std::move(onCourses));
    stack->addWidget(m_button, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    auto *box = new QWidget;
    box->setLayout(stack);
    // With the outer margins of 36 above and below, the card is at least 292 tall.
    box->setMinimumHeight(220);
    outer->addWidget(box);
}

QString HomeTimelineEmpty::title() const
{
    return m_title->text();
}

void HomeTimelineEmpty::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Organic::neutral400, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dashes in points: 8 on, 7 off; Qt counts them in pen widths.
    pen.setDashPattern({8.0 / 2, 7.0 / 2});
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 2-point pen so the whole stroke stays inside the widget; corners of radius
    // 30.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 30, 30);
}

/*
 * A rail row button for one courseware. It shows a tile with the first source's file extension, a
 * title of up to two lines, and a status line with the source count and job status. setItem
 * applies the item and its selection, and can be called again to reuse the row. The hover fade
 * repaints the row at each step, backgroundColor blends the hover into the fill, and hitButton
 * keeps clicks inside the rounded shape.
 */
#include "features/agent/CourseAgentSourceRow.h"

#include "app/CourseAgentCopy.h"
#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/text/ClampedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CourseAgentSourceRow::CourseAgentSourceRow(const LogicalCourseware &item, bool isSelected, std::function<void()> action,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_id(item.id)
    , m_selected(isSelected)
    , m_hover(new HoverState(this, hoverDurationMs))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Each step of the hover fade repaints the row, so its background follows the fade.
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, qOverload<>(&QWidget::update));
    // Without an action, clicks are not connected to anything.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(11);

    m_tileSurface = new SurfaceWidget(Organic::neutral200, 11);
    m_tileSurface->setFixedSize(38, 42);
    auto *tileLayout = new QVBoxLayout(m_tileSurface);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    m_tile = plainLabel(QString(), OrganicFont::fixedBody(9, QFont::Bold), Organic::neutral700);
    m_tile->setAlignment(Qt::AlignCenter);
    tileLayout->addWidget(m_tile);
    row->addWidget(m_tileSurface, 0, Qt::AlignVCenter);

    // The title and the status stand centred on the tile as one block: the title draws its
    // lines from its top, so it would stand high if it took a share of the tile's height.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    m_title = new ClampedText(QString(), OrganicFont::body(13, QFont::DemiBold), Organic::neutral800, 2);
    // The title and status let the mouse through, so clicks on the text still reach the row.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_status = plainLabel(QString(), OrganicFont::body(11), Organic::neutral600);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_status);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setItem(item, isSelected);
}

void CourseAgentSourceRow::setItem(const LogicalCourseware &item, bool isSelected)
{
    m_selected = isSelected;
    setText(item.title);
    // The accessible name joins the title and the status with a full-width comma, so a screen
    // reader hears both.
    setAccessibleName(item.title + QStringLiteral("，") + statusLine(item));
    // The tile surface has no stroke or shadow and the same radius of 11 as in the constructor;
    // only its fill follows the selection.
    m_tileSurface->setSurface(OrganicSurface{isSelected ? Organic::accent200 : Organic::neutral200, Qt::transparent, 0,
                                             11, Organic::Shadow::none()});
    m_tile->setText(extensionLabel(item));
    setLabelColor(m_tile, isSelected ? Organic::accent800 : Organic::neutral700);
    m_title->setText(item.title);
    // The font is set on every call because the weight differs between selected rows (Bold) and
    // others (DemiBold).
    m_title->setFont(OrganicFont::body(13, isSelected ? QFont::Bold : QFont::DemiBold));
    m_title->setColor(isSelected ? Organic::accent900 : Organic::neutral800);
    m_status->setText(statusLine(item));
    update();
}

QString CourseAgentSourceRow::extensionLabel(const LogicalCourseware &item)
{
    const std::vector<CoursewareSource> &sources = item.manifest.sources;
    if (sources.empty())
        return QStringLiteral("DOC");
    // Example: "week3.notes.pdf" gives "PDF", "README" gives "README", and "." splits to nothing,
    // which falls back to "DOC".
    const QStringList pieces = sources.front().filename.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("DOC");
    return pieces.back().toUpper();
}

QString CourseAgentSourceRow::statusLine(const LogicalCourseware &item)
{
    // With no job, nullopt is passed along with whether a lesson exists, and statusLabel chooses
    // the wording.
    const std::optional<QString> state = item.latestJob ? std::optional<QString>(item.latestJob->state) : std::nullopt;
    // Example: three sources give "3 个来源 · " followed by the status label.
    return QString::number(item.manifest.sources.size()) + QStringLiteral(" 个来源 · ") +
           CourseAgentCopy::statusLabel(state, item.lesson.has_value());
}

QColor CourseAgentSourceRow::backgroundColor() const
{
    // A selected row ignores hover and keeps the full accent fill.
    if (m_selected)
        return Organic::accent100;
    QColor color = Organic::accent100;
    // At hover progress p, the alpha is 0.6·p, so a progress of 0.5 gives an alpha of 0.3.
    color.setAlphaF(float(0.6 * m_hover->progress()));
    return color;
}

void CourseAgentSourceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

bool CourseAgentSourceRow::hitButton(const QPoint &pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // Matches the rounded rectangle that paintEvent draws, so corner clicks miss.
    return shape.contains(pos);
}

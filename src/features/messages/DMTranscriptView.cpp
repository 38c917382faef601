#include "features/messages/DMTranscriptView.h"

#include "app/ReduceMotion.h"
#include "design/Discard.h"
#include "design/KeyedColumn.h"
#include "design/Organic.h"
#include "design/SurfaceWidget.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMOrvaneReplyStatus.h"

#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

DMTranscriptView::DMTranscriptView(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dmTranscript"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    fillBackground(column, Organic::bg);
    m_box = new QVBoxLayout(column);
    m_box->setContentsMargins(26, 24, 26, 16);
    m_box->setSpacing(12);
    m_rows = new KeyedColumn(12);
    m_rows->setObjectName(QStringLiteral("dmMessages"));
    m_box->addWidget(m_rows);
    auto *anchor = new QWidget;
    anchor->setObjectName(QString::fromLatin1(bottomAnchor));
    anchor->setFixedHeight(1);
    m_box->addWidget(anchor);
    m_box->addStretch(1);
    setWidget(column);
    // The student scrolling takes over from the pull towards the newest message.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_pinned = false; });
    connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, this, [this](int, int max) {
        if (m_pinned)
            verticalScrollBar()->setValue(max);
    });
}

DMTranscriptView::~DMTranscriptView() = default;

int DMTranscriptView::bubbleWidth(int width)
{
    return std::max(200, int(std::floor((width - 52) * 0.8)));
}

void DMTranscriptView::setLead(QWidget *lead)
{
    if (m_lead)
        discardWidget(m_lead);
    m_lead = lead;
    if (m_lead)
        m_box->insertWidget(0, m_lead);
}

void DMTranscriptView::setItems(std::vector<DMTranscriptItem> items)
{
    m_items = std::move(items);
    render();
}

void DMTranscriptView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        render();
}

namespace {

// What a row shows, with the width its bubble or card may take.
struct DMTranscriptRow
{
    DMTranscriptItem item;
    int width = 0;
    bool operator==(const DMTranscriptRow &) const = default;
};

} // namespace

void DMTranscriptView::render()
{
    const int width = bubbleWidth(viewport()->width());
    std::vector<DMTranscriptRow> rows;
    rows.reserve(m_items.size());
    for (const DMTranscriptItem &item : m_items)
        rows.push_back({item, width});
    m_rows->setRows(
        rows, [](const DMTranscriptRow &row) { return row.item.key; },
        [this](const DMTranscriptRow &row) -> QWidget * {
            const DMTranscriptItem &item = row.item;
            switch (item.kind) {
            case DMTranscriptItem::Kind::Day:
                return new DMDaySeparator(item.label);
            case DMTranscriptItem::Kind::Bubble:
                return new DMBubble(item.message, item.mine, item.markdown, row.width);
            case DMTranscriptItem::Kind::Status:
                break;
            }
            auto *status = new DMOrvaneReplyStatus;
            const QString messageId = item.message.id;
            status->setOnRetry([this, messageId] { Q_EMIT retryRequested(messageId); });
            status->render(item.reply, item.canReply, item.busy, row.width);
            return status;
        },
        [](QWidget *widget, const DMTranscriptRow &row) {
            const DMTranscriptItem &item = row.item;
            if (auto *separator = qobject_cast<DMDaySeparator *>(widget)) {
                separator->setLabel(item.label);
            } else if (auto *bubble = qobject_cast<DMBubble *>(widget)) {
                bubble->setMaxWidth(row.width);
                bubble->setMessage(item.message);
            } else if (auto *status = qobject_cast<DMOrvaneReplyStatus *>(widget)) {
                status->render(item.reply, item.canReply, item.busy, row.width);
            }
        });
}

void DMTranscriptView::scrollToEnd(bool animated)
{
    QScrollBar *bar = verticalScrollBar();
    m_pinned = true;
    widget()->adjustSize();
    if (!animated || ReduceMotion::isOn() || !isVisible()) {
        bar->setValue(bar->maximum());
        return;
    }
    auto *ease = new QPropertyAnimation(bar, "value", bar);
    ease->setDuration(250);
    ease->setEasingCurve(QEasingCurve::OutCubic);
    ease->setStartValue(bar->value());
    ease->setEndValue(bar->maximum());
    connect(ease, &QPropertyAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
    ease->start(QAbstractAnimation::DeleteWhenStopped);
}

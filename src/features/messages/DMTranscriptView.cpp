/*
 * Keeps a long transcript usable by building widgets only near the view. m_rows holds each row's
 * item, optional widget, top and height, and m_index maps keys to positions in it. setItems reuses
 * widgets by key and estimates heights for new rows. layOutKeeping places the rows, builds and
 * measures those in view over repeated passes, restores the pinned end or the anchor row, then
 * drops distant widgets. Resizes and the margin fill are deferred to the event loop, and
 * m_layingOut stops the scroll-bar changes made during layout from re-entering it.
 */
#include "features/messages/DMTranscriptView.h"

#include "app/ReduceMotion.h"
#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/SurfaceWidget.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMOrvaneReplyStatus.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// These are padding around the rows: place adds the top and bottom values, and layOutKeeping takes
// the left and right ones off the viewport width.
constexpr int transcriptLeft = 26;
constexpr int transcriptTop = 24;
constexpr int transcriptRight = 26;
constexpr int transcriptBottom = 16;
constexpr int transcriptSpacing = 12;
// Bubbles and cards take the row's width less the padding of their text.
constexpr int transcriptTextPadding = 34;
// Heights guessed for reply states not built yet: a progress line and a card.
constexpr int transcriptProgressGuess = 20;
constexpr int transcriptCardGuess = 120;

} // namespace

DMTranscriptView::DMTranscriptView(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new QWidget)
    , m_anchor(new QWidget(m_canvas))
{
    setObjectName(QStringLiteral("dmTranscript"));
    // The canvas is sized by layOutKeeping to the placed rows' total height, not by the scroll
    // area.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(m_canvas, Organic::bg);
    m_anchor->setObjectName(QString::fromLatin1(bottomAnchor));
    setWidget(m_canvas);

    const QFontMetricsF text(OrganicFont::body(14.5));
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    // The metrics are taken once here, so estimate never lays out text.
    m_metrics.lineHeight = int(std::ceil(text.lineSpacing())) + 6;
    m_metrics.narrow = text.averageCharWidth();
    m_metrics.wide = text.horizontalAdvance(QChar(u'药'));
    m_metrics.bubbleChrome =
        26 + room.top() + room.bottom() + 4 + int(std::ceil(QFontMetricsF(OrganicFont::body(11)).height()));
    m_metrics.dayHeight = int(std::ceil(QFontMetricsF(OrganicFont::fixedBody(11, QFont::Bold)).height())) + 18;

    // The student scrolling takes over from the pull towards the newest message.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_pinned = false; });
    // Every scroll lays out again, so rows coming into view get built; the guard skips value
    // changes that layout itself makes.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] {
        if (!m_layingOut)
            layOut();
    });
}

DMTranscriptView::~DMTranscriptView() = default;

int DMTranscriptView::bubbleWidth(int width)
{
    // For example, a width of 600 gives floor(548 × 0.8) = 438, and a width of 300 gives 198,
    // which is raised to 200.
    return std::max(200, int(std::floor((width - 52) * 0.8)));
}

void DMTranscriptView::setLead(QWidget *lead)
{
    if (lead == m_lead) {
        layOut();
        return;
    }
    if (m_lead)
        discardWidget(m_lead);
    m_lead = lead;
    if (m_lead) {
        m_lead->setParent(m_canvas);
        m_lead->show();
    }
    layOut();
}

void DMTranscriptView::setItems(std::vector<DMTranscriptItem> items, ToEnd toEnd)
{
    // Pinned before the rows are laid out, so only the end's rows are built.
    if (toEnd != ToEnd::Stay) {
        m_pinned = true;
        if (m_ease)
            m_ease->stop();
    }
    // The anchor is read from the old rows' tops before they are replaced, so the first visible
    // row that survives can be put back at the same offset.
    const std::optional<Anchor> kept = anchor();
    std::vector<Row> rows;
    rows.reserve(items.size());
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(items.size()));
    for (DMTranscriptItem &item : items) {
        // When keys repeat, the first item with the key wins and later ones are dropped.
        if (index.contains(item.key))
            continue;
        Row row;
        const auto known = m_index.constFind(item.key);
        if (known != m_index.constEnd()) {
            Row &before = m_rows[*known];
            // Taking the widget out of the old row keeps the discard loop below from removing it;
            // the height and measuredAt carry over.
            row.widget = std::exchange(before.widget, nullptr);
            row.height = before.height;
            row.measuredAt = before.measuredAt;
            // A changed item is rendered into its widget, or re-estimated if it has none;
            // measuredAt −1 forces a fresh measure the next time the row is in view.
            if (!(before.item == item)) {
                if (row.widget)
                    update(row.widget, item);
                else
                    row.height = estimate(item);
                row.measuredAt = -1;
            }
        } else {
            row.height = estimate(item);
        }
        row.item = std::move(item);
        index.insert(row.item.key, rows.size());
        rows.push_back(std::move(row));
    }
    // Widgets still left in the old rows belong to keys that are no longer present.
    for (Row &gone : m_rows)
        discardWidget(gone.widget);
    m_rows = std::move(rows);
    m_index = std::move(index);
    // Without an ease, the pinned layout jumps straight to the end.
    const bool eases = toEnd == ToEnd::Ease && !ReduceMotion::isOn() && isVisible();
    // With `eases`, the pinned view stops at most a screen above the end. For example, with a
    // maximum of 5000, a view height of 600 and a value of 1000, it lands on 4400, so only that
    // screen's rows are built before the ease starts.
    layOutKeeping(kept, eases);
    if (eases)
        easeToEnd();
}

void DMTranscriptView::easeToEnd()
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->value() == bar->maximum())
        return;
    const int from = bar->value();
    // DeleteWhenStopped frees the animation, and m_ease is a QPointer, so it turns null when
    // setItems stops an ease early.
    auto *ease = new QPropertyAnimation(bar, "value", bar);
    ease->setDuration(250);
    ease->setEasingCurve(QEasingCurve::OutCubic);
    ease->setStartValue(from);
    ease->setEndValue(bar->maximum());
    // When the ease finishes, layout runs with m_ease cleared, so arrange pins the end again and
    // builds the rows there.
    connect(ease, &QPropertyAnimation::finished, this, [this] {
        m_ease = nullptr;
        layOut();
    });
    m_ease = ease;
    ease->start(QAbstractAnimation::DeleteWhenStopped);
}

void DMTranscriptView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    queueLayout();
}

void DMTranscriptView::queueLayout()
{
    // However many sizes a turn of the event loop brings, the rows are laid out for the last.
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    // layOutKeeping clears m_layoutQueued, so the next resize after it queues again.
    QMetaObject::invokeMethod(this, &DMTranscriptView::layOut, Qt::QueuedConnection);
}

QWidget *DMTranscriptView::build(const DMTranscriptItem &item)
{
    // The bubble width comes from the scroll area's own width, not from m_width.
    const int width = bubbleWidth(this->width());
    switch (item.kind) {
    case DMTranscriptItem::Kind::Day:
        return new DMDaySeparator(item.label, m_canvas);
    case DMTranscriptItem::Kind::Bubble:
        return new DMBubble(item.message, item.mine, item.markdown, width, m_canvas);
    case DMTranscriptItem::Kind::Status:
        // Status rows are built after the switch.
        break;
    }
    auto *status = new DMOrvaneReplyStatus(m_canvas);
    const QString messageId = item.message.id;
    // The id is captured by value, so the signal names this row's message whatever happens to the
    // item later.
    status->setOnRetry([this, messageId] { Q_EMIT retryRequested(messageId); });
    status->render(item.reply, item.canReply, item.busy, width);
    return status;
}

void DMTranscriptView::update(QWidget *widget, const DMTranscriptItem &item)
{
    const int width = bubbleWidth(this->width());
    // The widget's type picks the branch; a key keeps its kind prefix, so a reused widget always
    // matches its item's kind.
    if (auto *separator = qobject_cast<DMDaySeparator *>(widget)) {
        separator->setLabel(item.label);
    } else if (auto *bubble = qobject_cast<DMBubble *>(widget)) {
        bubble->setMaxWidth(width);
        bubble->setMessage(item.message);
    } else if (auto *status = qobject_cast<DMOrvaneReplyStatus *>(widget)) {
        status->render(item.reply, item.canReply, item.busy, width);
    }
}

int DMTranscriptView::measure(QWidget *widget) const
{
    // Chat bubbles give their height at the content width; other widgets use heightForWidth where
    // they have it, else their size hint.
    if (auto *bubble = qobject_cast<ChatBubble *>(widget))
        return bubble->heightAt(m_width);
    return widget->hasHeightForWidth() ? widget->heightForWidth(m_width) : widget->sizeHint().height();
}

int DMTranscriptView::estimate(const DMTranscriptItem &item) const
{
    switch (item.kind) {
    case DMTranscriptItem::Kind::Day:
        return m_metrics.dayHeight;
    case DMTranscriptItem::Kind::Status:
        return DMOrvaneReplyStatus::kindOf(item.reply) == DMOrvaneReplyStatus::Kind::Progress ? transcriptProgressGuess
                                                                                              : transcriptCardGuess;
    case DMTranscriptItem::Kind::Bubble:
        break;
    }
    // Each line of the text as wide as its characters, wrapped at the bubble's width: no text is
    // laid out for a row that may never be seen.
    const qreal room = std::max(1, bubbleWidth(width()) - transcriptTextPadding);
    int lines = 0;
    qreal line = 0;
    for (const QChar c : item.message.body) {
        if (c == u'\n') {
            lines += std::max(1, int(std::ceil(line / room)));
            line = 0;
            continue;
        }
        // Each UTF-16 unit is counted, so a character outside the BMP adds two wide advances.
        line += c.unicode() >= 0x2e80 ? m_metrics.wide : m_metrics.narrow;
    }
    lines += std::max(1, int(std::ceil(line / room)));
    return m_metrics.bubbleChrome + lines * m_metrics.lineHeight;
}

bool DMTranscriptView::holdsWork(QWidget *widget) const
{
    const QWidget *focus = QApplication::focusWidget();
    // A row holding the focus, or a bubble with selected text, is never discarded.
    if (focus && widget->isAncestorOf(focus))
        return true;
    const auto *bubble = qobject_cast<const DMBubble *>(widget);
    return bubble && bubble->textView()->textCursor().hasSelection();
}

int DMTranscriptView::place()
{
    // Tops start below the lead. The total adds 1 px for the bottom anchor widget and then the
    // bottom padding.
    int y = transcriptTop;
    if (m_lead)
        y += measure(m_lead) + transcriptSpacing;
    for (Row &row : m_rows) {
        row.top = y;
        y += row.height + transcriptSpacing;
    }
    return y + 1 + transcriptBottom;
}

std::optional<DMTranscriptView::Anchor> DMTranscriptView::anchor() const
{
    const int value = verticalScrollBar()->value();
    const int bottom = value + viewport()->height();
    // This finds the first row whose bottom passes the scroll value, which is the top row at least
    // partly in view.
    auto shown =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.top + row.height > value; });
    if (shown == m_rows.end())
        return std::nullopt;
    Anchor anchor;
    // At least one row is taken, then every row that starts above the view's bottom, each with its
    // offset from the view's top; the offset is negative for a row cut off at the top.
    for (; shown != m_rows.end() && (anchor.rows.empty() || shown->top < bottom); ++shown)
        anchor.rows.emplace_back(shown->item.key, shown->top - value);
    return anchor;
}

void DMTranscriptView::layOut()
{
    layOutKeeping(anchor());
}

void DMTranscriptView::fillMargins()
{
    // The flag is cleared first, so this layout may queue another fill.
    m_fillQueued = false;
    layOutKeeping(anchor(), false, viewport()->height() / 2);
}

void DMTranscriptView::layOutKeeping(const std::optional<Anchor> &anchor, bool nearEnd, int margin)
{
    // The scroll bar's valueChanged and queued calls can arrive while a layout is running; they
    // return here.
    if (m_layingOut)
        return;
    m_layingOut = true;
    m_layoutQueued = false;
    const int viewWidth = viewport()->width();
    const int viewHeight = viewport()->height();
    const int width = std::max(1, viewWidth - transcriptLeft - transcriptRight);
    // At a new width, built widgets re-render. Unbuilt rows measured at another width fall back to
    // an estimate, while ones measured at this width keep their height.
    if (width != m_width) {
        m_width = width;
        for (Row &row : m_rows) {
            if (row.widget)
                update(row.widget, row.item);
            else if (row.measuredAt != width)
                row.height = estimate(row.item);
        }
    }

    QScrollBar *bar = verticalScrollBar();
    const Row *kept = nullptr;
    int keptOffset = 0;
    // The first anchor key still present decides the scroll position.
    for (const auto &[key, offset] : anchor ? anchor->rows : std::vector<std::pair<QString, int>>()) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) {
            kept = &m_rows[*found];
            keptOffset = offset;
            break;
        }
    }
    const auto arrange = [&] {
        m_total = place();
        // The canvas is at least as tall as the viewport, so a short transcript still fills it.
        const int canvasHeight = std::max(m_total, viewHeight);
        m_canvas->resize(viewWidth, canvasHeight);
        bar->setRange(0, std::max(0, canvasHeight - viewHeight));
        bar->setPageStep(viewHeight);
        if (m_ease)
            return; // easing through a long transcript would build every row it passes
        if (m_pinned)
            bar->setValue(nearEnd ? std::max(bar->value(), bar->maximum() - viewHeight) : bar->maximum());
        else if (kept)
            bar->setValue(kept->top - keptOffset);
    };

    // Build and measure what comes into view, until the heights hold.
    bool settled = false;
    // Each pass places rows and scrolls, then builds and measures the rows overlapping the view. A
    // changed height moves everything below it and the scroll target, so another pass follows, up
    // to eight.
    for (int pass = 0; pass < 8 && !settled; ++pass) {
        arrange();
        const int from = bar->value() - margin;
        const int to = bar->value() + viewHeight + margin;
        settled = true;
        for (Row &row : m_rows) {
            if (row.top + row.height < from || row.top > to)
                continue;
            if (!row.widget)
                row.widget = build(row.item);
            // A height already measured at this width is still valid.
            if (row.measuredAt == width)
                continue;
            const int height = measure(row.widget);
            row.measuredAt = width;
            if (height != row.height) {
                row.height = height;
                settled = false;
            }
        }
    }
    // The heights the last pass measured are placed too, so rows never overlap; what is still
    // off settles on a later turn.
    if (!settled)
        arrange();

    // Rows far from the view go, but for the one the student is working in.
    const int keepFrom = bar->value() - 2 * viewHeight;
    const int keepTo = bar->value() + 3 * viewHeight;
    for (Row &row : m_rows) {
        if (!row.widget)
            continue;
        if ((row.top + row.height < keepFrom || row.top > keepTo) && !holdsWork(row.widget)) {
            discardWidget(row.widget);
            row.widget = nullptr;
            continue;
        }
        row.widget->setGeometry(transcriptLeft, row.top, width, row.height);
        row.widget->show();
    }
    if (m_lead)
        m_lead->setGeometry(transcriptLeft, transcriptTop, width, measure(m_lead));
    // The anchor widget fills the 1 px that place reserved after the last row.
    m_anchor->setGeometry(transcriptLeft, m_total - 1 - transcriptBottom, width, 1);
    m_layingOut = false;

    // The rows just outside the view are built on a later turn, ready for scrolling: the turn
    // that shows the view builds only what it shows.
    const int nearFrom = bar->value() - viewHeight / 2;
    const int nearTo = bar->value() + viewHeight + viewHeight / 2;
    // This checks whether any unbuilt row lies within half a screen of the view.
    const bool unbuiltNear = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row &row) {
        return !row.widget && row.top + row.height >= nearFrom && row.top <= nearTo;
    });
    // At most one fill is queued at a time.
    if (unbuiltNear && !m_fillQueued) {
        m_fillQueued = true;
        QMetaObject::invokeMethod(this, &DMTranscriptView::fillMargins, Qt::QueuedConnection);
    }
}

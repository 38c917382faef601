/*
 * Provides a vertical scroll container whose content sits in one column that is capped in width
 * and can wrap. ScreenScroll owns a canvas widget that the scroll area resizes to its viewport.
 * ColumnLayout on that canvas places the single content widget within the insets, centred when a
 * maximum width is set. The layout answers height-for-width, so the canvas's height, and with it
 * the scrolling range, follows the column's wrapped height. setContent and content() pass straight
 * through to that layout.
 */
#include "design/ScreenScroll.h"

#include "design/Discard.h"
#include "design/Organic.h"

#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <algorithm>

// Lays out one widget in a column of bounded width: centred when a maximum width is given, at
// the leading edge otherwise, always at the top. A layout of its own because it must report its
// height for a width, which is what lets the scroll area size a column of wrapping text.
class ColumnLayout : public QLayout
{
public:
    // The insets become the layout's contents margins, so every size and geometry below is
    // measured inside them.
    ColumnLayout(QWidget *parent, std::optional<int> maxWidth)
        : QLayout(parent)
        , m_maxWidth(maxWidth)
    {
        setContentsMargins(ScreenScroll::insetSides, ScreenScroll::insetTop, ScreenScroll::insetSides,
                           ScreenScroll::insetBottom);
    }
    // The layout owns its one item; the widget it wraps stays a child of the canvas.
    ~ColumnLayout() override { delete m_item; }

    // Replaces the column's widget: the old item is deleted and the old widget is handed to
    // discardWidget, and the new one is reparented to the canvas through addChildWidget before it
    // is wrapped.
    void setWidget(QWidget *widget)
    {
        // The item is deleted and the pointer cleared before the old widget is discarded, so the
        // layout never points at an item for a widget that is going away.
        if (m_item) {
            QWidget *old = m_item->widget();
            delete m_item;
            m_item = nullptr;
            discardWidget(old);
        }
        if (widget) {
            addChildWidget(widget);
            m_item = new QWidgetItem(widget);
        }
        invalidate();
    }
    QWidget *widget() const { return m_item ? m_item->widget() : nullptr; }

    // The layout holds at most one item, so an added item replaces and deletes the current one.
    void addItem(QLayoutItem *item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    // Gives up the item without deleting it, and the layout is empty afterwards; any index other
    // than 0 yields nothing.
    QLayoutItem *takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        QLayoutItem *item = m_item;
        m_item = nullptr;
        return item;
    }
    // Expanding both ways lets the canvas take all the space the viewport offers.
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // For example, at width 800 the sides leave 712; with a maximum of 640 the column is 640 wide,
    // and the height is 36 + 56 plus the item's height at 640.
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const int column = columnWidth(width - margins.left() - margins.right());
        return margins.top() + margins.bottom() + itemHeight(column);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        QSize hint = m_item ? m_item->sizeHint() : QSize(0, 0);
        if (m_maxWidth)
            hint.setWidth(std::min(hint.width(), *m_maxWidth));
        return hint.grownBy(margins);
    }
    QSize minimumSize() const override
    {
        const QMargins margins = contentsMargins();
        if (!m_item)
            return QSize(0, 0).grownBy(margins);
        // The column scrolls rather than squeezing its content below the height it asks for.
        QSize minimum = m_item->minimumSize();
        minimum.setHeight(m_item->hasHeightForWidth() ? 0 : m_item->sizeHint().height());
        return minimum.grownBy(margins);
    }

    // The item gets its own height rather than the rect's, so content shorter than the viewport
    // stays at the top, and taller content overflows for the scroll area to reveal.
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int width = columnWidth(area.width());
        // For example, an area 1000 wide with a maximum of 640 puts the column at left + 180; with
        // no maximum it starts at the leading edge.
        const int x = m_maxWidth ? area.left() + (area.width() - width) / 2 : area.left();
        // Clamped at 0 so a negative height answer never becomes a negative geometry.
        const int height = std::max(itemHeight(width), 0);
        m_item->setGeometry(QRect(x, area.top(), width, height));
    }

private:
    // Narrows the available width to the maximum, then keeps it inside the item's own minimum and
    // maximum widths; the item's minimum wins, so the column can be wider than the area, for
    // example 320 in an area 300 wide.
    int columnWidth(int available) const
    {
        int width = std::max(available, 0);
        if (m_maxWidth)
            width = std::min(width, *m_maxWidth);
        if (m_item)
            width = std::min(std::max(width, m_item->minimumSize().width()), m_item->maximumSize().width());
        return width;
    }
    int itemHeight(int width) const
    {
        if (!m_item)
            return 0;
        return m_item->hasHeightForWidth() ? m_item->heightForWidth(width) : m_item->sizeHint().height();
    }

    std::optional<int> m_maxWidth;
    QLayoutItem *m_item = nullptr;
};

// Builds the scroll area, the canvas and its ColumnLayout, then installs the first content, which
// may be null.
ScreenScroll::ScreenScroll(std::optional<int> maxWidth, QWidget *content, QWidget *parent)
    : QScrollArea(parent)
    , m_maxWidth(maxWidth)
{
    setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the scroll area keep the canvas as wide as the viewport, so the
    // column's width always comes from the window and never scrolls sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The frame, the viewport and the canvas all take the same background colour, so none of them
    // shows a different ground around the column.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Organic::bg);
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(palette);

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(true);
    canvas->setPalette(palette);
    // The layout is kept so that setContent and content() can reach the column's widget directly.
    m_column = new ColumnLayout(canvas, maxWidth);
    setWidget(canvas);
    setContent(content);
}

void ScreenScroll::setContent(QWidget *content)
{
    m_column->setWidget(content);
}

QWidget *ScreenScroll::content() const
{
    return m_column->widget();
}

// Gives `screen` a margin-free layout holding a new ScreenScroll; its content is an empty widget
// whose zero-margin, zero-spacing column is returned for the caller to fill.
ScreenScroll::Filled ScreenScroll::fill(QWidget *screen, std::optional<int> maxWidth)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new ScreenScroll(maxWidth, content);
    outer->addWidget(scroll);
    return {scroll, column};
}

/*
 * Both dismissal paths, reject() and closeEvent(), ask the one optional rule before passing on.
 * setSizes records a minimum and an ideal size; each layout request then widens the minimum to
 * what the layout needs. hold() puts the content in a margin-free layout. makeHeader routes the
 * header's close action through reject(), so it obeys the rule too.
 */
#include "design/sheet/SheetFrame.h"

#include "design/Organic.h"
#include "design/SurfaceWidget.h"
#include "design/sheet/SheetHeader.h"

#include <QCloseEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

SheetFrame::SheetFrame(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setBackground(Organic::bg);
}

void SheetFrame::setSizes(const QSize &minimum, const QSize &ideal)
{
    m_minimum = minimum;
    // m_minimum keeps the value given here, because event() may raise minimumSize() above it.
    setMinimumSize(minimum);
    m_ideal = ideal;
    resize(ideal);
}

void SheetFrame::setBackground(const QColor &color)
{
    fillBackground(this, color);
}

void SheetFrame::setDismissible(std::function<bool()> rule)
{
    m_dismissible = std::move(rule);
}

bool SheetFrame::canDismiss() const
{
    // With no rule, every dismissal goes through.
    return !m_dismissible || m_dismissible();
}

void SheetFrame::hold(QWidget *content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Opens at m_ideal when setSizes gave one, else at the dialog's own hint for the new content.
    resize(sizeHint());
}

SheetHeader *SheetFrame::makeHeader(const QString &title, const std::optional<QString> &subtitle)
{
    // The header's button and Esc call reject(), so canDismiss() guards them as well.
    return SheetHeader::atTop(title, subtitle, [this] { reject(); });
}

QScrollArea *SheetFrame::scrollArea(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget with no horizontal bar makes the content take the viewport's width and
    // wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Neither the viewport nor the content fills, so the sheet's ground shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

QSize SheetFrame::sizeHint() const
{
    // Before setSizes, the layout's own hint decides.
    return m_ideal.value_or(QDialog::sizeHint());
}

void SheetFrame::reject()
{
    if (!canDismiss())
        return;
    QDialog::reject();
}

bool SheetFrame::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A minimum set by hand stops the layout from setting its own, so content that grows (a
    // photo strip, an error line) would be squeezed over its neighbours: the sheet takes the
    // larger of the two, and grows to it.
    if (event->type() == QEvent::LayoutRequest && layout() && !m_minimum.isEmpty()) {
        // A layout needing 500×400 and a minimum of 480×420 give 500×420.
        const QSize needed = layout()->totalMinimumSize().expandedTo(m_minimum);
        if (minimumSize() != needed)
            setMinimumSize(needed);
        // The sheet only grows: a window already larger than needed keeps its size.
        if (width() < needed.width() || height() < needed.height())
            resize(size().expandedTo(needed));
    }
    return handled;
}

void SheetFrame::closeEvent(QCloseEvent *event)
{
    if (!canDismiss()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

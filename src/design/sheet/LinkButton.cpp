/*
 * Draws a bold text link, lighter and underlined while the pointer is over it. A click hands the
 * URL to open(), which uses the process-wide opener when one is set and the desktop services
 * otherwise. sizeHint and paintEvent share linkFont, so the measured and the drawn text match.
 */
#include "design/sheet/LinkButton.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QDesktopServices>
#include <QPainter>

namespace {

LinkButton::Opener &linkOpener()
{
    // A function-local static: one opener for every LinkButton, empty until setOpener installs
    // one.
    static LinkButton::Opener opener;
    return opener;
}

} // namespace

LinkButton::LinkButton(const QString &title, const QUrl &url, qreal size, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
    , m_size(size)
    , m_hover(new HoverState(this))
{
    setText(title);
    setToolTip(url.toString());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda reads m_url when the click comes.
    connect(this, &QAbstractButton::clicked, this, [this] { open(m_url); });
}

void LinkButton::open(const QUrl &url)
{
    // An empty std::function tests false, so an empty opener falls back to the system.
    if (linkOpener())
        linkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void LinkButton::setOpener(Opener opener)
{
    linkOpener() = std::move(opener);
}

QColor LinkButton::textColor() const
{
    return isHovering() ? Organic::accent600 : Organic::accent700;
}

QFont LinkButton::linkFont() const
{
    QFont font = OrganicFont::body(m_size, QFont::Bold);
    // The underline follows the hover, as the colour does.
    font.setUnderline(isHovering());
    return font;
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(linkFont());
    // The width is the text's advance plus 2; the height is one line of the font that paintEvent
    // draws with.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(linkFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}

bool LinkButton::isHovering() const
{
    return m_hover->isHovering();
}

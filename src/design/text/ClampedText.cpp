#include "design/text/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

ClampedText::ClampedText(const QString &text, const QFont &font, const QColor &color, int maxLines, qreal lineSpacing,
                         QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
    , m_lineSpacing(lineSpacing)
{
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QStringList ClampedText::linesAt(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QString text = QString(m_text).replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            // The last line allowed takes the rest, cut to fit.
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            lines << QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const qsizetype count = std::max<qsizetype>(1, linesAt(width).size());
    const QFontMetricsF metrics(font());
    return int(std::ceil(count * metrics.height() + (count - 1) * m_lineSpacing));
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    const int width = std::min(natural, 320);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    return {0, QFontMetricsF(font()).height() > 0 ? int(std::ceil(QFontMetricsF(font()).height())) : 0};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (const QString &line : linesAt(width())) {
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.height() + m_lineSpacing;
    }
}

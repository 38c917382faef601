/*
 * Draws text wrapped to at most m_maxLines lines, the last of which takes the remaining text, cut
 * at the right with an ellipsis. When the minimum scale is below 1, scaleAt first shrinks the font
 * one percent at a time until the uncut wrapping fits. fontAt, heightForWidth and paintEvent all
 * work from the same width, so the measured and the painted lines agree. Height for width lets a
 * layout size it to its wrapped line count.
 */
#include "design/text/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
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
    // Unchanged text skips the relayout and repaint.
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

void ClampedText::setMinimumScale(qreal scale)
{
    // Kept within 0.1…1: 0.05 becomes 0.1.
    m_minimumScale = std::clamp<qreal>(scale, 0.1, 1);
    updateGeometry();
    update();
}

qreal ClampedText::scaleAt(int width) const
{
    // At full scale, with no text or with no width, the font is left as it is.
    if (m_minimumScale >= 1 || m_text.isEmpty() || width <= 0)
        return 1;
    // The largest step of a hundredth at which every line fits without a cut.
    const qreal base = font().pointSizeF();
    // With a minimum of 0.8 this tries 100 down to 80 percent, 21 sizes; if none fits, it returns
    // 0.8 and the last line is cut at that size.
    for (int percent = 100; percent >= int(std::round(m_minimumScale * 100)); --percent) {
        QFont scaled = font();
        scaled.setPointSizeF(base * percent / 100.0);
        // Uncut wrapping counts every line the text needs, so this is a real test of fit.
        if (linesIn(scaled, width, false).size() <= m_maxLines)
            return percent / 100.0;
    }
    return m_minimumScale;
}

QFont ClampedText::fontAt(int width) const
{
    QFont scaled = font();
    const qreal scale = scaleAt(width);
    if (scale != 1)
        scaled.setPointSizeF(scaled.pointSizeF() * scale);
    return scaled;
}

QStringList ClampedText::linesAt(int width) const
{
    return linesIn(fontAt(width), width, true);
}

QStringList ClampedText::linesIn(const QFont &font, int width, bool clamp) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // Newlines become line separators, so the one layout breaks there.
    const QString text = QString(m_text).replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken within itself instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With two lines allowed, the first wraps as usual and the second takes the rest.
        if (clamp && lines.size() + 1 == m_maxLines) {
            // The last line allowed takes the rest, cut to fit.
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space left at a wrap point.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    // Empty text still keeps one line's height.
    const qsizetype count = std::max<qsizetype>(1, linesAt(width).size());
    const QFontMetricsF metrics(fontAt(width));
    // Three lines of height 17 with spacing 4 give 51 + 8 = 59.
    return int(std::ceil(count * metrics.height() + (count - 1) * m_lineSpacing));
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    // The natural width plus one, capped at 320, so long text asks to wrap rather than to be wide.
    const int width = std::min(natural, 320);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    // A width of 0 lets layouts squeeze it; the height is one line.
    return {0, QFontMetricsF(font()).height() > 0 ? int(std::ceil(QFontMetricsF(font()).height())) : 0};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont drawn = fontAt(width());
    painter.setFont(drawn);
    painter.setPen(m_color);
    const QFontMetricsF metrics(drawn);
    qreal y = 0;
    for (const QString &line : linesAt(width())) {
        // Each line sits on its baseline, ascent below the line's top.
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        // Lines advance by the line height plus the spacing, the same as heightForWidth counts.
        y += metrics.height() + m_lineSpacing;
    }
}

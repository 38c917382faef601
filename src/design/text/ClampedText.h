#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <limits>

// A plain text (it may come from the service) wrapped onto at most `maxLines` lines, the last
// one cut with an ellipsis; it asks for the height its lines need at the width it gets.
class ClampedText : public QWidget
{
    Q_OBJECT

public:
    // As many lines as the text needs: it wraps and is never cut.
    static constexpr int noLineLimit = std::numeric_limits<int>::max();

    ClampedText(const QString &text, const QFont &font, const QColor &color, int maxLines, qreal lineSpacing = 0,
                QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    int maxLines() const { return m_maxLines; }
    // The text shrinks, down to `scale` of its size, before its last line is cut (1: never).
    void setMinimumScale(qreal scale);
    qreal minimumScale() const { return m_minimumScale; }
    // The scale the text is drawn at in `width`.
    qreal scaleAt(int width) const;
    // The lines drawn at `width`, the last cut when the text needs more.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines of the text in `font` at `width`; with `clamp`, at most maxLines, the last cut.
    QStringList linesIn(const QFont &font, int width, bool clamp) const;
    QFont fontAt(int width) const;

    QString m_text;
    QColor m_color;
    int m_maxLines;
    qreal m_lineSpacing;
    qreal m_minimumScale = 1;
};

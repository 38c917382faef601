#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QTextLayout;

// A wrapping block of plain text with extra space between its lines, which QLabel cannot give
// plain text. Runs may be bold (an address inside a sentence) without the text ever being read as
// markup. Its height follows its width, like a word-wrapped label.
class SpacedText : public QWidget
{
    Q_OBJECT

public:
    struct Run
    {
        QString text;
        bool bold = false;
    };

    SpacedText(const QString &text, const QFont &font, const QColor &color, qreal lineSpacing,
               QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    const std::vector<Run> &runs() const { return m_runs; }
    void setRuns(std::vector<Run> runs);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineSpacing() const { return m_lineSpacing; }
    // How each line sits in the width: leading unless asked otherwise (a centred summary).
    void setAlignment(Qt::Alignment alignment);
    // The number of lines at the current width.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laidout
    {
        qreal height = 0;
        int lines = 0;
    };
    // Lays the text out at `width`; with a layout list, keeps the lines for painting.
    Laidout layOut(qreal width, std::vector<std::unique_ptr<QTextLayout>> *layouts) const;
    qreal naturalWidth() const;
    void textChanged();

    std::vector<Run> m_runs;
    QColor m_color;
    qreal m_lineSpacing;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};

#pragma once

#include "features/review/ReviewMarkdown.h"

#include <QTextEdit>
#include <QWidget>

#include <vector>

// One block of styled, selectable text that grows to the height of its text and never scrolls.
// It takes no keyboard focus, so the review screen keeps Space and the arrows; the wheel goes to
// the screen's scroll area, and its type is the one it was made with.
class ReviewProseText : public QTextEdit
{
    Q_OBJECT

public:
    ReviewProseText(const std::vector<Prose::InlineRun> &runs, const QFont &font, const QColor &color,
                    qreal lineSpacing, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A card's answer as a column of blocks: headings bold, paragraphs plain, quotes smaller behind a
// bar. `size` is the base size of headings and paragraphs.
class ReviewAnswerText : public QWidget
{
    Q_OBJECT

public:
    ReviewAnswerText(const QString &markdown, qreal size, QWidget *parent = nullptr);

    const std::vector<ReviewMarkdown::Block> &blocks() const { return m_blocks; }
    // The text views, one per block in block order.
    const std::vector<ReviewProseText *> &texts() const { return m_texts; }

private:
    QWidget *blockView(const ReviewMarkdown::Block &block, qreal size);

    std::vector<ReviewMarkdown::Block> m_blocks;
    std::vector<ReviewProseText *> m_texts;
};

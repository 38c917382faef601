#pragma once

#include <QScrollArea>

#include <optional>

class QVBoxLayout;

// The scroll container every feature screen starts with: the content sits in a column of at most
// `maxWidth` (centred in a wide window) or spans the width, inset 36 top, 44 at the sides and 56
// at the bottom, on the background colour.
class ScreenScroll : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int insetTop = 36;
    static constexpr int insetSides = 44;
    static constexpr int insetBottom = 56;

    explicit ScreenScroll(std::optional<int> maxWidth = std::nullopt, QWidget *content = nullptr,
                          QWidget *parent = nullptr);

    struct Filled
    {
        ScreenScroll *scroll;
        QVBoxLayout *column; // no margins, no spacing: the screen's own rhythm goes in
    };
    // How a scrolling screen starts: `screen` filled edge to edge by a new scroll container whose
    // content is an empty column.
    static Filled fill(QWidget *screen, std::optional<int> maxWidth = std::nullopt);

    // Takes ownership of `content`, replacing (and deleting) the one before.
    void setContent(QWidget *content);
    QWidget *content() const;
    std::optional<int> maxWidth() const { return m_maxWidth; }

private:
    std::optional<int> m_maxWidth;
    class ColumnLayout *m_column;
};

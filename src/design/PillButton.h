#pragma once

#include <QAbstractButton>

#include <optional>

class HoverState;
class QVariantAnimation;

// The capsule button of the design in six colour schemes. While loading it shows a spinner in
// place of its symbol, keeps its title and colours, and ignores clicks and key presses.
class PillButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Style { Accent, Ink, Soft, Outline, Sage, Ghost };
    Q_ENUM(Style)

    struct Colors
    {
        QColor foreground;
        QColor background;
        QColor stroke; // transparent: no stroke
    };

    PillButton(const QString &title, const std::optional<QString> &symbol = std::nullopt, Style style = Style::Accent,
               bool compact = false, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title);
    std::optional<QString> symbol() const { return m_symbol; }
    void setSymbol(const std::optional<QString> &symbol);
    // Not style()/setStyle(): those are QWidget's, for the QStyle that draws it.
    Style pillStyle() const { return m_style; }
    void setPillStyle(Style style);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool isHovering() const;

    // The colours of a style, at rest or under the pointer.
    static Colors colors(Style style, bool hovering);
    static bool castsShadow(Style style);
    QFont titleFont() const;
    qreal iconSize() const { return m_compact ? 12 : 14; }
    QMargins padding() const;
    // The capsule inside the room kept for the shadow.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QMargins shadowRoom() const;
    void updateSpinner();
    void relayout();

    std::optional<QString> m_symbol;
    Style m_style;
    bool m_compact;
    bool m_loading = false;
    HoverState *m_hover;
    QVariantAnimation *m_spinner = nullptr;
    bool m_focusRing = false;
};

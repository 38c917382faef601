#pragma once

#include "design/FocusRingButton.h"

#include <QPointer>

#include <optional>

class HoverState;
class OrganicShadowCaster;
class QVariantAnimation;

// The capsule button of the design: six colour schemes in three sizes, from the compact one in a
// toolbar to the wide primary button of a form. While loading it shows a spinner in place of its
// symbol, keeps its title, colours and full opacity, and ignores clicks and key presses; loading
// is not the owner's disabled state, which dims it.
class PillButton : public FocusRingButton
{
    Q_OBJECT

public:
    enum class Style { Accent, Ink, Soft, Outline, Sage, Ghost };
    Q_ENUM(Style)
    // Large fills the width of its column, as a form's primary button does.
    enum class Size { Compact, Regular, Large };
    Q_ENUM(Size)

    struct Colors
    {
        QColor foreground;
        QColor background;
        QColor stroke; // transparent: no stroke
    };

    // How a disabled button is dimmed unless its owner asks for another opacity.
    static constexpr qreal disabledOpacity = 0.45;
    static constexpr int hoverDurationMs = 180;

    PillButton(const QString &title, const std::optional<QString> &symbol = std::nullopt, Style style = Style::Accent,
               Size size = Size::Regular, QWidget *parent = nullptr);
    ~PillButton() override;

    QString title() const { return text(); }
    void setTitle(const QString &title);
    std::optional<QString> symbol() const { return m_symbol; }
    void setSymbol(const std::optional<QString> &symbol);
    // Not style()/setStyle(): those are QWidget's, for the QStyle that draws it.
    Style pillStyle() const { return m_style; }
    void setPillStyle(Style style);
    Size pillSize() const { return m_size; }
    void setPillSize(Size size);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool isHovering() const;
    // The opacity it is drawn with when not pressed.
    qreal opacity() const { return isEnabled() ? 1.0 : m_disabledOpacity; }
    qreal dimmedOpacity() const { return m_disabledOpacity; }
    // A form whose send button dims by its own rule (half, where a sheet asks for it).
    void setDisabledOpacity(qreal opacity);

    // The colours of a style, at rest or under the pointer.
    static Colors colors(Style style, bool hovering);
    static bool castsShadow(Style style);
    // A button of a screen's own may set its title and capsule differently from the sizes here.
    virtual QFont titleFont() const;
    qreal iconSize() const { return m_size == Size::Compact ? 12 : 14; }
    virtual QMargins padding() const;
    virtual bool hasShadow() const { return castsShadow(m_style); }
    // The capsule inside the room kept for the shadow.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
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
    Size m_size;
    bool m_loading = false;
    qreal m_disabledOpacity = disabledOpacity;
    HoverState *m_hover;
    QVariantAnimation *m_spinner = nullptr;
    // Lives on the button's ground, beside it, and goes with the button.
    QPointer<OrganicShadowCaster> m_shadowCaster;
};

#pragma once

#include "design/Organic.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class OrganicShadowCaster;
class QLabel;

// One run of a tile's value: its text, and the font and colour it is set in when they differ
// from the tile's own (the "%" of a percentage, the total after a count).
struct HomeStatRun
{
    QString text;
    std::optional<QFont> font;
    std::optional<QColor> color;

    friend bool operator==(const HomeStatRun &, const HomeStatRun &) = default;
};

// The big value over a short label of the statistics row. The value stays on one line, shrinking
// down to 60 % of its size in a narrow tile and cut with an ellipsis beyond that.
class HomeStatTile : public QWidget
{
    Q_OBJECT

public:
    enum class Style { Accent, Sage, Paper, Surface };
    Q_ENUM(Style)

    static constexpr qreal valueSize = 40;
    static constexpr qreal minimumScale = 0.6;

    HomeStatTile(std::vector<HomeStatRun> value, const QString &label, Style style, QWidget *parent = nullptr);
    ~HomeStatTile() override;

    void setValue(std::vector<HomeStatRun> value);
    // The value as read: its runs joined.
    QString valueText() const;
    QString label() const;
    Style tileStyle() const { return m_style; }
    QColor background() const;
    QColor valueColor() const;
    Organic::Shadow shadow() const;
    // The scale the value is drawn at in the tile's present width.
    qreal valueScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class ValueLine;

    Style m_style;
    ValueLine *m_value;
    QLabel *m_label;
    QPointer<OrganicShadowCaster> m_caster;
};

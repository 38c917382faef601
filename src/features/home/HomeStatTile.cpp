/*
 * Builds a statistics tile: a rounded surface the tile paints itself, a value line of styled runs,
 * and a label below it. The style picks the fill, the value and label colours, and whether a small
 * shadow is cast; only Paper tiles make a shadow caster. The value line measures its runs at
 * natural size, scales every run's font by one shared factor no lower than minimumScale, and
 * elides whatever still overflows while painting.
 */
#include "features/home/HomeStatTile.h"

#include "design/OrganicFont.h"
#include "design/OrganicShadowCaster.h"
#include "design/OrganicSurface.h"
#include "design/PlainLabel.h"
#include "design/text/DrawableText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by the painted surface and the shadow caster, so the shadow follows the tile's outline.
constexpr qreal tileRadius = 28;

} // namespace

// The value's runs on one baseline, scaled together to fit the width.
class HomeStatTile::ValueLine : public QWidget
{
public:
    ValueLine(std::vector<HomeStatRun> runs, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_runs(std::move(runs))
        , m_color(color)
    {
        // Ignored width lets the layout give the line less than its natural width, which scale()
        // then fits. The height is fixed from the unscaled base font, so shrinking never changes
        // the tile's height.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(baseFont()).height())));
    }

    void setRuns(std::vector<HomeStatRun> runs)
    {
        // A reload that changed something else leaves this value, and its paint, alone.
        if (runs == m_runs)
            return;
        m_runs = std::move(runs);
        // The accessible name tracks the joined text whenever the runs change.
        setAccessibleName(text());
        update();
    }

    QString text() const
    {
        QString joined;
        for (const HomeStatRun &run : m_runs)
            joined += run.text;
        return joined;
    }

    static QFont baseFont() { return OrganicFont::fixedHeading(HomeStatTile::valueSize); }

    qreal naturalWidth(qreal scale) const
    {
        qreal width = 0;
        for (const HomeStatRun &run : m_runs)
            width += QFontMetricsF(scaled(run.font.value_or(baseFont()), scale)).horizontalAdvance(run.text);
        return width;
    }

    qreal scale() const
    {
        const qreal natural = naturalWidth(1);
        if (natural <= width() || natural <= 0)
            return 1;
        return std::max(HomeStatTile::minimumScale, width() / natural);
    }

    QSize sizeHint() const override { return {int(std::ceil(naturalWidth(1))), height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const qreal s = scale();
        // Every run, whatever its own font or the scale, sits on the unscaled base font's
        // baseline, so mixed sizes share one line.
        const qreal baseline = QFontMetricsF(baseFont()).ascent();
        qreal x = 0;
        const qreal room = width();
        for (const HomeStatRun &run : m_runs) {
            const QFont font = scaled(run.font.value_or(baseFont()), s);
            const QFontMetricsF metrics(font);
            QString text = run.text;
            // Past the smallest size the rest of the value is cut rather than drawn outside.
            if (x + metrics.horizontalAdvance(text) > room) {
                // Elides to the room left after earlier runs; when not even an ellipsis fits,
                // nothing more is drawn.
                text = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, room - x));
                if (text.isEmpty())
                    break;
            }
            painter.setFont(font);
            painter.setPen(run.color.value_or(m_color));
            painter.drawText(QPointF(x, baseline), text);
            // Advances by what was actually drawn, so the next run starts right after this one,
            // elided or not.
            x += metrics.horizontalAdvance(text);
            if (x >= room)
                break;
        }
    }

private:
    static QFont scaled(QFont font, qreal scale)
    {
        if (scale != 1)
            font.setPointSizeF(font.pointSizeF() * scale);
        return font;
    }

    std::vector<HomeStatRun> m_runs;
    QColor m_color;
};

HomeStatTile::HomeStatTile(std::vector<HomeStatRun> value, const QString &label, Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    // Near-opaque white sits on the coloured Accent and Sage fills; the lighter styles use a
    // neutral grey.
    const QColor labelColor =
        style == Style::Accent || style == Style::Sage ? QColor::fromRgbF(1, 1, 1, 0.92f) : Organic::neutral700;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(4);
    m_value = new ValueLine(std::move(value), valueColor(), this);
    // setRuns is not called at construction, so the name is set here once.
    m_value->setAccessibleName(m_value->text());
    const QFont labelFont = OrganicFont::body(12.5, QFont::DemiBold);
    m_label = plainLabel(drawableText(label, labelFont), labelFont, labelColor);
    layout->addWidget(m_value);
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty(OrganicShadowCaster::groundProperty, true);
    if (style == Style::Paper) {
        // Only Paper tiles cast a shadow, the same shadowSm that shadow() reports.
        m_caster = new OrganicShadowCaster(this, tileRadius);
        m_caster->setShadows({Organic::shadowSm});
    }
}

HomeStatTile::~HomeStatTile()
{
    // The caster lives on the tile's ground, not on the tile.
    delete m_caster;
}

void HomeStatTile::setValue(std::vector<HomeStatRun> value)
{
    // Runs equal to the present ones leave the line and its paint untouched.
    m_value->setRuns(std::move(value));
}

QString HomeStatTile::valueText() const
{
    return m_value->text();
}

QString HomeStatTile::label() const
{
    return m_label->text();
}

QColor HomeStatTile::background() const
{
    switch (m_style) {
    case Style::Accent:
        return Organic::accent;
    case Style::Sage:
        return Organic::accent2;
    case Style::Paper:
        return Organic::neutral100;
    case Style::Surface:
        return Organic::surface;
    }
    // Reached only for a value outside the enum.
    return Organic::surface;
}

QColor HomeStatTile::valueColor() const
{
    switch (m_style) {
    case Style::Accent:
    case Style::Sage:
        return Qt::white;
    case Style::Paper:
        return Organic::accent700;
    case Style::Surface:
        return Organic::sage700;
    }
    return Organic::text;
}

Organic::Shadow HomeStatTile::shadow() const
{
    // Kept in step with the caster made in the constructor.
    return m_style == Style::Paper ? Organic::shadowSm : Organic::Shadow::none();
}

qreal HomeStatTile::valueScale() const
{
    return m_value->scale();
}

void HomeStatTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OrganicSurface surface;
    surface.fill = background();
    surface.radius = tileRadius;
    // The tile paints only its filled surface; the value line and label draw themselves on top.
    surface.paint(painter, QRectF(rect()));
}

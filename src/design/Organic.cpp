/*
 * Builds the application palette from the design's fixed colours and blends two colours linearly.
 * The palette gives the same roles the same colours in all three colour groups. It then gives
 * disabled window text, text and button text the lighter neutral500, so disabled controls read as
 * dimmed.
 */
#include "design/Organic.h"

namespace Organic {

QPalette applicationPalette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, bg);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, neutral100);
        palette.setColor(group, QPalette::AlternateBase, neutral200);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, neutral100);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, neutral500);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, accent700);
        palette.setColor(group, QPalette::LinkVisited, accent800);
        palette.setColor(group, QPalette::ToolTipBase, neutral100);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    // This has to come after the loop, which also set these roles to `text` in the Disabled group.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, neutral500);
    return palette;
}

} // namespace Organic

QColor Organic::mix(const QColor &from, const QColor &to, qreal t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    // Each channel, alpha included, moves linearly in float sRGB: mixing alpha 0 with alpha 1 at t
    // = 0.25 gives alpha 0.25.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

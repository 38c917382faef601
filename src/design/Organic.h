#pragma once

#include <QColor>
#include <QPalette>

// The palette of the design system. Every colour is a fixed sRGB constant: the application has one
// appearance, whatever the desktop's light or dark setting and accent colour are.
namespace Organic {

// A drop shadow as the controls and cards carry it. There is deliberately no horizontal offset:
// every shadow of the design falls straight down.
struct Shadow
{
    QColor color;
    qreal radius = 0; // blur radius
    qreal y = 0;      // vertical offset; positive is down

    // The shadow of a style that has none: drawing it changes nothing, so controls can apply a
    // shadow unconditionally.
    static Shadow none() { return {QColor(0, 0, 0, 0), 0, 0}; }

    friend bool operator==(const Shadow &, const Shadow &) = default;
};

inline constexpr QColor bg{245, 234, 216};
inline constexpr QColor surface{235, 221, 197};
inline constexpr QColor text{32, 30, 29};
inline constexpr QColor accent{198, 113, 57};
inline constexpr QColor accent2{122, 138, 94};
// The text colour at 16 %: a translucent line that darkens whatever lies below it.
inline const QColor divider = QColor::fromRgbF(32 / 255.f, 30 / 255.f, 29 / 255.f, 0.16f);

inline constexpr QColor neutral100{249, 244, 237};
inline constexpr QColor neutral200{238, 231, 219};
inline constexpr QColor neutral300{220, 211, 196};
inline constexpr QColor neutral400{192, 182, 165};
inline constexpr QColor neutral500{161, 151, 134};
inline constexpr QColor neutral600{130, 121, 106};
inline constexpr QColor neutral700{100, 92, 80};
inline constexpr QColor neutral800{71, 66, 56};

// The accent and sage ramps have no 500 step: `accent` and `accent2` are their middles.
inline constexpr QColor accent100{255, 242, 235};
inline constexpr QColor accent200{255, 225, 208};
inline constexpr QColor accent300{255, 198, 165};
inline constexpr QColor accent400{246, 160, 107};
inline constexpr QColor accent600{178, 98, 45};
inline constexpr QColor accent700{140, 73, 26};
inline constexpr QColor accent800{100, 51, 18};
inline constexpr QColor accent900{64, 35, 16};

inline constexpr QColor sage100{240, 250, 225};
inline constexpr QColor sage200{225, 238, 204};
inline constexpr QColor sage300{204, 219, 178};
inline constexpr QColor sage400{174, 191, 146};
inline constexpr QColor sage600{114, 129, 87};
inline constexpr QColor sage700{86, 99, 63};
inline constexpr QColor sage800{61, 71, 43};
inline constexpr QColor sage900{39, 46, 27};

// All three presets share one warm dark colour and differ in opacity, blur and drop.
inline const Shadow shadowSm{QColor::fromRgbF(46 / 255.f, 43 / 255.f, 37 / 255.f, 0.14f), 2, 1};
inline const Shadow shadowMd{QColor::fromRgbF(46 / 255.f, 43 / 255.f, 37 / 255.f, 0.16f), 10, 3};
inline const Shadow shadowLg{QColor::fromRgbF(46 / 255.f, 43 / 255.f, 37 / 255.f, 0.22f), 32, 12};

// A light application palette with `accent` as the colour of selections and links, for the
// windows to install so that Qt's own controls (selections, focus, links) match the design.
QPalette applicationPalette();

// The colour `t` of the way from `from` to `to` (clamped), component by component with alpha:
// what a cross-fade between two looks shows at that point.
QColor mix(const QColor &from, const QColor &to, qreal t);

} // namespace Organic

// The spacing steps of the layouts, in points: margins, gaps between controls, space between
// blocks. A 4-point scale; the 2-point half step above a step (its "Plus") is as common as the
// steps themselves up to 18, so it has a name too.
namespace Space {

inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int xsPlus = 6;
inline constexpr int s = 8;
inline constexpr int sPlus = 10;
inline constexpr int m = 12;
inline constexpr int mPlus = 14;
inline constexpr int l = 16;
inline constexpr int lPlus = 18;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;

} // namespace Space

// The text sizes of the screens, in design points for OrganicFont: the body steps from the grey
// caption up to the lead sentence under a greeting, and the two heading sizes every screen shares.
namespace TextSize {

inline constexpr qreal caption = 11.5;
inline constexpr qreal small = 12;
inline constexpr qreal smallPlus = 12.5;
inline constexpr qreal body = 13;
inline constexpr qreal bodyPlus = 13.5;
inline constexpr qreal lead = 15;
inline constexpr qreal sectionTitle = 24;
inline constexpr qreal screenTitle = 38;

} // namespace TextSize

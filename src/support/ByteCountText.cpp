#include "support/ByteCountText.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

struct Unit
{
    const char *name;
    int decimals;
};

constexpr std::array<Unit, 6> units{{{"B", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};

} // namespace

QString byteCountText(qint64 bytes)
{
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    double value = std::abs(double(bytes));
    std::size_t unit = 0;
    while (unit + 1 < units.size()) {
        // Decided on the rounded value: 999,999 bytes read "1 MB", never "1000 KB".
        const double scale = std::pow(10.0, units[unit].decimals);
        if (std::round(value * scale) / scale < 1000)
            break;
        value /= 1000;
        ++unit;
    }
    // The C locale: a point for the decimals whatever the system's language, no group marks.
    QString number = QLocale::c().toString(value, 'f', units[unit].decimals);
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return sign + number + QLatin1Char(' ') + QLatin1String(units[unit].name);
}

/*
 * Turns design face names and sizes into QFonts. Each public builder hands make a candidate list,
 * a size, whether the text scale applies and a system-font fallback. make takes the first
 * candidate that isAvailable confirms and resolves it through face to a family and weight, with
 * cjkFamily added for Han text. The probe and the scale live in function-local statics shared by
 * every call.
 */
#include "design/OrganicFont.h"

#include <QFontDatabase>

namespace {

// Points are 72 per inch and design pixels 96 per inch, and 72 / 96 = 0.75, so design size 13
// becomes 9.75 Qt points.
constexpr qreal qtPointsPerDesignPoint = 0.75;

OrganicFont::Probe &installedProbe()
{
    static OrganicFont::Probe probe;
    return probe;
}

qreal &scaleSetting()
{
    static qreal scale = 1;
    return scale;
}

// The fallback never follows the text scale: it converts the size as given, whichever builder
// asked.
QFont systemFont(qreal size, int weight)
{
    QFont font = OrganicFont::applicationFont();
    font.setPointSizeF(OrganicFont::qtPointSize(size));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(false);
    return font;
}

} // namespace

QFont OrganicFont::heading(qreal size)
{
    // heading and fixedHeading differ only in the scales flag; with no display face installed,
    // both fall back to the system font at Black weight.
    return make(headingCandidates(), size, true, [size] { return systemFont(size, QFont::Black); });
}

QFont OrganicFont::fixedHeading(qreal size)
{
    return make(headingCandidates(), size, false, [size] { return systemFont(size, QFont::Black); });
}

QFont OrganicFont::body(qreal size, QFont::Weight weight)
{
    return make(bodyCandidates(weight), size, true, [size, weight] { return systemFont(size, weight); });
}

QFont OrganicFont::fixedBody(qreal size, QFont::Weight weight)
{
    return make(bodyCandidates(weight), size, false, [size, weight] { return systemFont(size, weight); });
}

QStringList OrganicFont::headingCandidates()
{
    return {QStringLiteral("Caprasimo-Regular"), QStringLiteral("Caprasimo"), QStringLiteral("ZCOOLKuaiLe-Regular")};
}

QStringList OrganicFont::bodyCandidates(QFont::Weight weight)
{
    // From Bold up, and from DemiBold up, each weight tries its nearest Figtree face first, then
    // the other. Lighter weights list only Regular, so Medium falls back to the system font when
    // Figtree-Regular is missing.
    if (weight >= QFont::Bold)
        return {QStringLiteral("Figtree-Bold"), QStringLiteral("Figtree-SemiBold")};
    if (weight >= QFont::DemiBold)
        return {QStringLiteral("Figtree-SemiBold"), QStringLiteral("Figtree-Bold")};
    return {QStringLiteral("Figtree-Regular")};
}

OrganicFont::Face OrganicFont::face(const QString &faceName)
{
    static const struct
    {
        const char16_t *name;
        const char16_t *family;
        const char16_t *style;
        int weight;
    } known[] = {
        {u"Caprasimo-Regular", u"Caprasimo", u"Regular", QFont::Normal},
        {u"Caprasimo", u"Caprasimo", u"", QFont::Normal},
        {u"ZCOOLKuaiLe-Regular", u"ZCOOL KuaiLe", u"Regular", QFont::Normal},
        {u"Figtree-Regular", u"Figtree", u"Regular", QFont::Normal},
        {u"Figtree-SemiBold", u"Figtree", u"SemiBold", QFont::DemiBold},
        {u"Figtree-Bold", u"Figtree", u"Bold", QFont::Bold},
    };
    for (const auto &entry : known) {
        if (faceName == QStringView(entry.name))
            return {QString::fromUtf16(entry.family), QString::fromUtf16(entry.style), entry.weight};
    }
    // An unknown name becomes a family of that name with no style, which isInstalled then accepts
    // in any style.
    return {faceName, QString(), QFont::Normal};
}

void OrganicFont::setAvailabilityProbe(Probe probe)
{
    installedProbe() = std::move(probe);
}

bool OrganicFont::isAvailable(const QString &faceName)
{
    const Probe &probe = installedProbe();
    // An empty std::function tests false, so setting an empty probe sends lookups back to
    // isInstalled.
    return probe ? probe(faceName) : isInstalled(faceName);
}

bool OrganicFont::isInstalled(const QString &faceName)
{
    const Face wanted = face(faceName);
    QString family;
    for (const QString &candidate : QFontDatabase::families()) {
        // The family is matched ignoring case, and the database's own spelling is kept for the
        // style queries below.
        if (candidate.compare(wanted.family, Qt::CaseInsensitive) == 0) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty())
        return false;
    if (wanted.style.isEmpty())
        return true;
    // Style names vary between font files ("SemiBold", "Semibold", "Demibold"); the weight does not.
    for (const QString &style : QFontDatabase::styles(family)) {
        // Italic styles are skipped, so an italic file alone never counts as the upright face.
        if (QFontDatabase::italic(family, style))
            continue;
        if (style.compare(wanted.style, Qt::CaseInsensitive) == 0 ||
            QFontDatabase::weight(family, style) == wanted.weight)
            return true;
    }
    return false;
}

void OrganicFont::setTextScale(qreal scale)
{
    // Zero, negative and NaN scales all fail the test and reset to 1.
    scaleSetting() = scale > 0 ? scale : 1;
}

qreal OrganicFont::textScale()
{
    return scaleSetting();
}

QString OrganicFont::cjkFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QFont OrganicFont::applicationFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamilies({font.family(), cjkFamily()});
    return font;
}

qreal OrganicFont::designSize(const QFont &font)
{
    return font.pointSizeF() / qtPointsPerDesignPoint;
}

qreal OrganicFont::qtPointSize(qreal designSize)
{
    return designSize * qtPointsPerDesignPoint;
}

QFont OrganicFont::make(const QStringList &candidates, qreal size, bool scales, const std::function<QFont()> &fallback)
{
    for (const QString &candidate : candidates) {
        if (!isAvailable(candidate))
            continue;
        // The face carries its own weight; nothing is added on top of it.
        const Face chosen = face(candidate);
        QFont font;
        font.setFamilies({chosen.family, cjkFamily()});
        font.setWeight(QFont::Weight(chosen.weight));
        font.setItalic(false);
        // Body 13 at scale 1.2 gives 15.6 design points, or 11.7 Qt points; a fixed font stays at
        // 9.75.
        font.setPointSizeF(qtPointSize(scales ? size * textScale() : size));
        return font;
    }
    return fallback();
}

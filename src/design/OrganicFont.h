#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The typography of the design: a display face for headings and Figtree for body text, each used
// when installed and replaced by the system font otherwise. Faces are looked up on every call, so
// a face installed while the application runs is used by the next text that asks for a font.
//
// Sizes are design points: one point is one device-independent pixel, as on the desktop the
// design was drawn for. Qt's font points are 1/72 inch at 96 dpi, so a design point is 0.75 of
// them; `designSize()` converts back.
class OrganicFont
{
public:
    // A face name as the design names it ("Figtree-SemiBold"), and what Qt resolves it by.
    struct Face
    {
        QString family;
        QString style; // empty: any style of the family
        int weight = QFont::Normal;
    };

    // Answers whether a face is installed. The default asks Qt's font database; tests install
    // their own to stand for machines with other fonts.
    using Probe = std::function<bool(const QString &faceName)>;

    OrganicFont() = delete;

    // Headings: follow the text-scale setting while a display face is in use.
    static QFont heading(qreal size);
    static QFont fixedHeading(qreal size);
    // Body text: follows the text-scale setting while a Figtree face is in use.
    static QFont body(qreal size, QFont::Weight weight = QFont::Normal);
    static QFont fixedBody(qreal size, QFont::Weight weight = QFont::Normal);

    // The faces tried, first to last.
    static QStringList headingCandidates();
    static QStringList bodyCandidates(QFont::Weight weight);
    // The family and weight behind a design face name; unknown names are taken as a family.
    static Face face(const QString &faceName);

    // The probe in use; an empty probe restores the font database's.
    static void setAvailabilityProbe(Probe probe);
    static bool isAvailable(const QString &faceName);
    // The font database's answer, whatever probe is installed.
    static bool isInstalled(const QString &faceName);

    // The user's text size relative to the design, 1 by default. Only the scaling functions
    // follow it, and only while one of the design's faces is in use.
    static void setTextScale(qreal scale);
    static qreal textScale();

    // The family every font falls back to for Chinese text, so that Han characters take the
    // Simplified Chinese glyph shapes rather than whichever CJK font the system lists first.
    static QString cjkFamily();
    // The font of every widget that sets none of its own (menus, fields, tooltips): the system's,
    // with Chinese text in cjkFamily() as in every font made here. Without it such widgets fall
    // back to the first CJK face the system lists, often the Japanese one, and load a second face.
    static QFont applicationFont();

    // The design size of a font made here.
    static qreal designSize(const QFont &font);
    static qreal qtPointSize(qreal designSize);

private:
    static QFont make(const QStringList &candidates, qreal size, bool scales, const std::function<QFont()> &fallback);
};

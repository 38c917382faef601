/*
 * Builds the avatar widget for the direct-message views: the AI correspondent gets a sparkles
 * symbol tile, anyone else a toned Avatar, with "?" in place of a missing person's initials and
 * tone.
 */
#include "features/messages/DMAvatar.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Organic.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"

#include <cmath>

QWidget *dmAvatar(const std::optional<CommunityPerson> &person, bool isOrvaneIntelligence, qreal size, bool online,
                  QWidget *parent)
{
    // The AI flag is checked before the person, so it wins even when a person is passed; the
    // tile's box is the size rounded to whole pixels (42.4 gives 42) and its symbol is 0.42 of the
    // size.
    if (isOrvaneIntelligence) {
        SurfaceWidget *mark = symbolTile(QStringLiteral("sparkles"), 0.42 * size, Organic::sage800, Organic::sage200,
                                         OrganicSurface::capsule, int(std::lround(size)));
        mark->setParent(parent);
        mark->setObjectName(QStringLiteral("dmAvatarAI"));
        mark->setAccessibleName(QStringLiteral("Orvane Intelligence"));
        return mark;
    }
    // Without a person every unknown correspondent takes its colours from the same key "?".
    const QString toneKey = person ? person->id : QStringLiteral("?");
    const auto [background, foreground] = AvatarTone::colors(toneKey);
    auto *avatar = new Avatar(person ? person->initials : QStringLiteral("?"),
                              person ? person->avatarUrl : std::nullopt, background, foreground, size, online,
                              person ? std::optional<QString>(person->name) : std::nullopt, parent);
    avatar->setObjectName(QStringLiteral("dmAvatar"));
    return avatar;
}

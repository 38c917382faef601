#include "network/RequestBodies.h"

namespace OrvaneAPI {

JSONValue mediaValue(const PostMediaBody &media)
{
    JSONValue::Object object;
    object.emplace(QStringLiteral("id"), JSONValue(media.id));
    object.emplace(QStringLiteral("alt"), JSONValue(media.alt));
    if (media.motionId)
        object.emplace(QStringLiteral("motion_id"), JSONValue(*media.motionId));
    return JSONValue(std::move(object));
}

} // namespace OrvaneAPI

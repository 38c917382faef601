#pragma once

#include "design/media/FigureSource.h"

#include <QString>
#include <QUrl>

#include <optional>

// The gate every media link into the object store passes before a picture is fetched: lesson
// figures and the images of community posts. A link that fails it is never requested.
namespace MediaLinks {

// `link` as parsed, unchanged, when it is https and its host (any casing) is `storageDomain` or a
// subdomain of it; nothing otherwise. Plain http passes only while the storage domain itself is
// this machine, as it is for the bundled local study service.
std::optional<QUrl> safeURL(const std::optional<QString> &link, const QString &storageDomain);
// The same for the storage domain of this build.
std::optional<QUrl> safeURL(const std::optional<QString> &link);

// What the figures of the lessons and of the workspace's draft preview load their pictures
// through: this gate, the object store's picture source and the desktop's reduce-motion wish.
FigureSource figureSource();

} // namespace MediaLinks

#pragma once

#include "model/CommunityRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// The post calls only the community makes: a new post with a visibility of the author's choice,
// and deleting one's own post (the feed and the post page both delete through this builder).
namespace CommunityPostAPI {

namespace Endpoints {

// POST "posts" with {"body", "visibility", "media"}: no reply target.
Endpoint createPost(const QString &body, const QString &visibility, const std::vector<OrvaneAPI::PostMediaBody> &media);
// DELETE "posts/" + the id as one path segment; an id that can be none throws.
Endpoint deletePost(const QString &id);

} // namespace Endpoints

QCoro::Task<Post> createPost(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media);
// An id that can be no path segment fails the task before anything is sent.
QCoro::Task<void> deletePost(QString id);

} // namespace CommunityPostAPI

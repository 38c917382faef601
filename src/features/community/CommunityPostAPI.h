#pragma once

#include "model/CommunityRecords.h"
#include "model/MessageRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// The post calls only the community makes: a new post with a visibility of the author's choice,
// and deleting one's own post (the feed and the post page both delete through this builder);
// and the thread list that hands a post's author over to the messages.
namespace CommunityPostAPI {

namespace Endpoints {

// POST "posts" with {"body", "visibility", "media"}: no reply target.
Endpoint createPost(const QString &body, const QString &visibility, const std::vector<OrvaneAPI::PostMediaBody> &media);
// DELETE "posts/" + the id as one path segment; an id that can be none throws.
Endpoint deletePost(const QString &id);
// GET "threads": the conversations a post's author may already have with the student.
Endpoint threads();

} // namespace Endpoints

QCoro::Task<Post> createPost(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media);
// An id that can be no path segment fails the task before anything is sent.
QCoro::Task<void> deletePost(QString id);
// The student's conversations, in the service's order (only the thread part of each row is read).
QCoro::Task<std::vector<InboxThread>> threads();

} // namespace CommunityPostAPI

#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The fixed web pages the client opens. The service pages live on the service host, the
// Moodle page on the school's Moodle host; both come from the settings of the build.
namespace WebLinks {

const QUrl &plan();
const QUrl &terms();
const QUrl &privacy();
const QUrl &privacyMoodle();
const QUrl &moodlePolicy();

// A page on `authority` ("host" or "host:port"): https, except plain http for a loopback host,
// which is how a local study service is reached.
QUrl page(const QString &authority, const QString &path, const QString &fragment = {});

// The plan-page action: opens plan() in the default browser, and nothing else (no toast, no
// state). Where the service names a plan page of its own, this one is opened all the same.
void openPlan();

using Opener = std::function<void(const QUrl &)>;
// Tests put their own opener in place of the system's; an empty one restores it.
void setOpener(Opener opener);

} // namespace WebLinks

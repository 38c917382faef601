#pragma once

#include <QString>
#include <QUrl>

// The fixed web pages the client opens. The service pages live on the service host, the
// Moodle page on the school's Moodle host; both come from the settings of the build.
namespace WebLinks {

const QUrl &plan();
const QUrl &terms();
const QUrl &privacy();
const QUrl &privacyMoodle();
const QUrl &moodlePolicy();

// The plan-page action: the plan page in the default browser (through LinkButton's opener, which
// tests replace), nothing else (no toast, no state). Where the service names a plan page of its
// own, this one is opened all the same.
void openPlan();

// A page on `authority` ("host" or "host:port"): https, except plain http for a loopback host,
// which is how a local study service is reached.
QUrl page(const QString &authority, const QString &path, const QString &fragment = {});

} // namespace WebLinks

/*
 * Builds each fixed page address once, on first use, from the production service's host or the
 * Moodle host. The plan page is opened through a replaceable opener, or in the desktop's browser
 * when none is set.
 */
#include "app/WebLinks.h"

#include "network/APIConfig.h"

#include <QDesktopServices>

namespace {

QString serviceAuthority()
{
    const QUrl base = APIConfig::production();
    // Drops any user-info part: from an authority such as "user@host:port", the text after the
    // last '@' keeps only "host:port".
    return base.authority(QUrl::FullyEncoded).section(u'@', -1);
}

WebLinks::Opener &pageOpener()
{
    static WebLinks::Opener opener;
    return opener;
}

} // namespace

namespace WebLinks {

QUrl page(const QString &authority, const QString &path, const QString &fragment)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority);
    // The scheme is chosen after the authority has been parsed, since only then is the host known
    // apart from its port.
    if (APIConfig::isLoopbackHost(url.host()))
        url.setScheme(QStringLiteral("http"));
    url.setPath(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

const QUrl &plan()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/plan"));
    return url;
}

const QUrl &terms()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/terms"));
    return url;
}

const QUrl &privacy()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/privacy"));
    return url;
}

const QUrl &privacyMoodle()
{
    static const QUrl url = page(serviceAuthority(), QStringLiteral("/privacy"), QStringLiteral("moodle"));
    return url;
}

const QUrl &moodlePolicy()
{
    static const QUrl url = page(APIConfig::moodleHost(), QStringLiteral("/my/courses.php"));
    return url;
}

void openPlan()
{
    // An empty opener means none was set, so the desktop's default browser opens the page.
    if (pageOpener())
        pageOpener()(plan());
    else
        QDesktopServices::openUrl(plan());
}

void setOpener(Opener opener)
{
    pageOpener() = std::move(opener);
}

} // namespace WebLinks

#include "app/WebLinks.h"

#include "design/sheet/LinkButton.h"
#include "network/APIConfig.h"

namespace {

QString serviceAuthority()
{
    const QUrl base = APIConfig::production();
    return base.authority(QUrl::FullyEncoded).section(u'@', -1);
}

} // namespace

namespace WebLinks {

QUrl page(const QString &authority, const QString &path, const QString &fragment)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority);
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
    LinkButton::open(plan());
}

} // namespace WebLinks

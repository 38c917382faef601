/*
 * Gives the feed tabs their wire names and labels, decides whether a post passes the client-side
 * filter, and builds a post's web link, the clipboard copy of it and the report mail. The tab
 * lookup in each direction goes through rawValue, so fromRawValue accepts exactly the strings
 * rawValue produces. Both copyPostLink and reportURL start from postURL. When no link forms,
 * reportURL falls back to naming the bare id.
 */
#include "features/community/CommunitySupport.h"

#include "network/APIConfig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QUrlQuery>

namespace CommunityFeedTabs {

QString rawValue(CommunityFeedTab tab)
{
    switch (tab) {
    case CommunityFeedTab::Recommended:
        return QStringLiteral("recommended");
    case CommunityFeedTab::Following:
        return QStringLiteral("following");
    case CommunityFeedTab::Bookmarks:
        return QStringLiteral("bookmarks");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer. No
    // tab's raw value is empty, so fromRawValue never maps this result back to a tab.
    return {};
}

std::optional<CommunityFeedTab> fromRawValue(const QString &raw)
{
    // A linear scan over the three tabs that compares with exact letter case: "following" finds
    // its tab, but "Following" finds nothing.
    for (CommunityFeedTab tab : all)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString label(CommunityFeedTab tab)
{
    switch (tab) {
    case CommunityFeedTab::Recommended:
        return QStringLiteral("为你推荐");
    case CommunityFeedTab::Following:
        return QStringLiteral("正在关注");
    case CommunityFeedTab::Bookmarks:
        return QStringLiteral("收藏");
    }
    return {};
}

} // namespace CommunityFeedTabs

namespace {

// Containment in any letter case, with the user's locale deciding what the case of a letter is.
bool containsIgnoringCase(const QString &text, const QString &part)
{
    // A default-constructed QLocale is the application's default locale, so the lowering follows
    // that locale's case rules.
    const QLocale locale;
    return locale.toLower(text).contains(locale.toLower(part));
}

} // namespace

bool CommunityFilter::matches(const Post &post) const
{
    // Taken once, and both branches below scan this same list.
    const std::vector<QString> tags = post.tags();
    // A tag must equal a whole hashtag, ignoring case. Filter "qt" passes a post tagged "Qt" but
    // not one tagged "qtquick".
    if (isTag())
        return std::any_of(tags.begin(), tags.end(),
                           [this](const QString &tag) { return tag.compare(text, Qt::CaseInsensitive) == 0; });
    // A keyword checks the body first, then any hashtag that contains it. Keyword "exam" passes a
    // post tagged "midterm-exams" even when the body never says it.
    if (containsIgnoringCase(post.body, text))
        return true;
    return std::any_of(tags.begin(), tags.end(),
                       [this](const QString &tag) { return containsIgnoringCase(tag, text); });
}

namespace CommunityLinks {

std::optional<QUrl> postURL(const QString &id)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(APIConfig::serviceHost());
    // Decoded mode: a "#" or "%" in the id is part of the path, never a fragment or an escape.
    url.setPath(QStringLiteral("/community/posts/") + id, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool copyPostLink(const Post &post)
{
    const std::optional<QUrl> link = postURL(post.id);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // With no link or no clipboard, nothing is touched and the copy reports failure.
    if (!link || !clipboard)
        return false;
    const QString text = link->toString(QUrl::FullyEncoded);
    // Cleared first, so data the clipboard held from before does not remain beside the new text.
    clipboard->clear();
    clipboard->setText(text);
    // Read back to confirm the clipboard really holds the text. A platform that refuses the write
    // makes this report false.
    return clipboard->text() == text;
}

std::optional<QUrl> reportURL(const Post &post)
{
    const std::optional<QUrl> link = postURL(post.id);
    // Without a link, the body names the raw id instead, so the report still identifies the post.
    const QString linkText = link ? link->toString(QUrl::FullyEncoded) : post.id;
    const QString subject = QStringLiteral("举报动态 ") + post.id;
    const QString body = QStringLiteral("动态链接：") + linkText + QStringLiteral("\n作者：") + post.author.name +
                         QStringLiteral("\n\n举报原因：");
    // Every character that could end or split a query value is escaped, so the mail client
    // reads the texts exactly as written.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(APIConfig::supportAddress());
    // The query is already percent-encoded, and StrictMode keeps those escapes as given rather
    // than decoding or escaping them again.
    url.setQuery(QStringLiteral("subject=") + encoded(subject) + QStringLiteral("&body=") + encoded(body),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace CommunityLinks

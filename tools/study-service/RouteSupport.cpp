/*
 * Helpers that the route handlers share. They give the current time as text or milliseconds and
 * read integer and text-list body fields strictly, answering 422 otherwise. They also clip and
 * count UTF-8 text by code point, reduce HTML to plain text, and file notifications. None of them
 * takes a lock; addNotification writes into StudyState, so its callers must already hold the
 * state's mutex.
 */
#include "RouteSupport.h"

#include <algorithm>

namespace studyservice {

std::string nowText()
{
    return isoTimestamp(std::chrono::system_clock::now());
}

long long nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long requiredInteger(const Json &object, const char *key)
{
    auto it = object.find(key);
    // Only a JSON integer passes. A missing key or a text such as "3" is a 422 carrying only the
    // bare code.
    if (it == object.end() || !it->is_number_integer())
        throw ServiceError(422, kInvalidRequest);
    return it->get<long long>();
}

std::vector<std::string> requiredTextList(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        throw ServiceError(422, kInvalidRequest);
    std::vector<std::string> out;
    for (const Json &item : *it) {
        // One non-text item refuses the whole list. An empty list is accepted and gives an empty
        // vector.
        if (!item.is_string())
            throw ServiceError(422, kInvalidRequest);
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::string clippedText(const std::string &text, std::size_t characters)
{
    const auto all = utf8Characters(text);
    // Counting by code points means a multi-byte character is never split. Example: "abcdef"
    // clipped to 4 gives "abcd…", while clipped to 6 it comes back unchanged.
    if (all.size() <= characters)
        return text;
    std::string out;
    for (std::size_t i = 0; i < characters; ++i)
        out += all[i];
    return out + "…";
}

bool containsIgnoringCase(const std::string &haystack, const std::string &needle)
{
    return asciiLower(haystack).find(asciiLower(needle)) != std::string::npos;
}

std::string textOfHtml(const std::string &html)
{
    static const std::vector<std::string> blockTags = {"p",          "/p",          "br",  "br/", "li",  "/li",
                                                       "h1",         "h2",          "h3",  "/h1", "/h2", "/h3",
                                                       "blockquote", "/blockquote", "div", "/div"};
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const auto end = html.find('>', i);
            // An unclosed '<' ends the output there, and the rest of the input is dropped.
            if (end == std::string::npos)
                break;
            std::string tag = asciiLower(html.substr(i + 1, end - i - 1));
            // Only the name before the first space counts, so "<p class=x>" is read as the tag
            // "p".
            tag = tag.substr(0, tag.find(' '));
            // A newline is added only after some text and only when the output doesn't already end
            // in one. Runs of block tags therefore give a single line break, not blank lines.
            if (std::find(blockTags.begin(), blockTags.end(), tag) != blockTags.end() && !out.empty() &&
                out.back() != '\n')
                out += '\n';
            i = end + 1;
        } else if (c == '&') {
            static const std::pair<const char *, const char *> entities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
            bool decoded = false;
            for (const auto &[entity, plain] : entities) {
                const std::string name = entity;
                if (html.compare(i, name.size(), name) == 0) {
                    out += plain;
                    i += name.size();
                    decoded = true;
                    break;
                }
            }
            // An unknown entity such as "&copy;" is kept as written: the '&' is copied and the
            // rest is read as ordinary text.
            if (!decoded) {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    // Trailing newlines left by closing block tags are removed.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

long long visibleCharacterCount(const std::string &text)
{
    long long count = 0;
    // Example: "a b\n" counts 2.
    for (const std::string &character : utf8Characters(text)) {
        if (character == " " || character == "\n" || character == "\t" || character == "\r" ||
            character == "\xe3\x80\x80") // ideographic space
            continue;
        ++count;
    }
    return count;
}

void addNotification(StudyState &state, const std::string &userId, const std::string &kind, const std::string &title,
                     const std::string &body, const std::string &actionUrl, const std::string &entityType,
                     const std::string &entityId)
{
    Notification n;
    n.id = "n_" + randomHex(6);
    n.kind = kind;
    n.title = title;
    n.body = body;
    n.actionUrl = actionUrl;
    n.entityType = entityType;
    n.entityId = entityId;
    n.createdAt = nowText();
    auto &list = state.notifications[userId];
    // Inserted at the front, so the newest notification is listed first.
    list.insert(list.begin(), std::move(n));
}

} // namespace studyservice

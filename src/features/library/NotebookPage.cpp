/*
 * Builds, as plain strings, everything that crosses the editing page's border, so none of it needs
 * a web view. document() gives the empty page under its security policy and styles, and
 * bridgeScript() runs in it at creation to set up `window.orvane`. Every later call
 * (bodyReplacementScript, commandScript, imageInsertionScript and the rest) is a one-line call on
 * that object, with each text argument passed through js() so it stays a single string literal.
 * The bridge must therefore have run before any of these calls is evaluated. On the way back,
 * canonicalHtml() gives the form that is saved, and objectKeys() gives the keys whose addresses
 * are asked for.
 */
#include "features/library/NotebookPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace NotebookPage {

namespace {

// The page's only styling. It goes into the head as a <style> element, which applies because the
// policy's style-src allows inline styles, while script-src 'none' still applies to the document's
// own scripts.
const QString styleRules = QStringLiteral(
    ":root{color-scheme:light}\n"
    "html,body{height:100%}\n"
    "body{font:16px/1.75 -apple-system,'PingFang SC','Noto Sans CJK SC','Helvetica Neue',sans-serif;margin:0;"
    "padding:26px 32px 48px;color:#201e1d;background:#f9f4ed;min-height:100%;box-sizing:border-box;"
    "caret-color:#c67139}\n"
    "body:focus{outline:none}\n"
    "::selection{background:#ffe1d0}\n"
    "h1,h2,h3{line-height:1.25;color:#201e1d}\n"
    "h2{font-size:1.4em;margin:1.1em 0 .5em}\n"
    "p{margin:0 0 .75em}\n"
    "img{display:block;max-width:100%;height:auto;border-radius:16px;margin:16px auto}\n"
    "blockquote{border-left:4px solid #7a8a5e;margin-left:0;padding-left:14px;color:#56633f}\n"
    "a{color:#8c491a}\n"
    "ul,ol{padding-left:1.4em}\n");

bool isLoopback(const QString &host)
{
    static const QRegularExpression ipv4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host == QLatin1String("localhost") || ipv4.match(host).hasMatch();
}

} // namespace

// The raw literal has a single "%1" placeholder, which arg() fills with messageName. The handler
// the script binds is therefore the one the app registers under that name.
QString bridgeScript()
{
    // Everything is taken from the prototypes now, while the document has no markup: a named
    // element can shadow a property of `document` (and of a form), never a prototype's.
    return QStringLiteral(R"((function () {
    'use strict';
    var bodyOf = Object.getOwnPropertyDescriptor(Document.prototype, 'body').get;
    var markup = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
    var setAttribute = Element.prototype.setAttribute;
    var execute = Document.prototype.execCommand;
    var selectAll = Document.prototype.querySelectorAll;
    var focus = HTMLElement.prototype.focus;
    var listen = EventTarget.prototype.addEventListener;
    var forEach = Array.prototype.forEach;
    var selectionOf = Document.prototype.getSelection;
    var newRange = Document.prototype.createRange;
    var contains = Node.prototype.contains;
    var rootOf = Object.getOwnPropertyDescriptor(Document.prototype, 'documentElement').get;
    var heightOf = Object.getOwnPropertyDescriptor(Element.prototype, 'scrollHeight').get;
    var scrollTo = window.scrollTo;
    var handler = window.webkit.messageHandlers.%1;
    var post = handler.postMessage.bind(handler);
    var body = function () { return bodyOf.call(document); };
    // Which filling of the body the page shows: a report names it, so the app can tell an edit
    // of text it has since replaced. Until the first filling there is nothing to edit or report.
    var generation = 0;
    var filled = false;
    // The body as last reported or filled: a report goes only when the body differs from it, so
    // nothing that left the notes as they were is saved as a new version.
    var reported = null;
    var changed = function () {
        if (!filled) return false;
        var now = markup.get.call(body());
        if (now === reported) return false;
        reported = now;
        post(now, generation);
        return true;
    };
    // Whether the page's caret, or its selection, is in the notes.
    var caretIn = function (root) {
        var selection = selectionOf.call(document);
        return selection && selection.rangeCount > 0 &&
            contains.call(root, selection.getRangeAt(0).commonAncestorContainer);
    };
    var endOf = function (root) {
        var range = newRange.call(document);
        range.selectNodeContents(root);
        range.collapse(false);
        return range;
    };
    // Where an insertion goes: at the caret; after a selection, which stays (a picture put in
    // from the toolbar replaces nothing the student had selected); at the end of the notes when
    // the page has no caret in them (it never had the focus, or lost its selection). Read before
    // the body takes the focus, which would put a caret at its start.
    var insertionPoint = function (root) {
        if (!caretIn(root)) return endOf(root);
        var range = selectionOf.call(document).getRangeAt(0).cloneRange();
        range.collapse(false);
        return range;
    };
    // The end of the notes is the end of the document.
    var followEnd = false;
    var toEnd = function () { scrollTo.call(window, 0, heightOf.call(rootOf.call(document))); };
    var select = function (range) {
        var selection = selectionOf.call(document);
        selection.removeAllRanges();
        selection.addRange(range);
    };
    var editing = Object.freeze({
        command: function (name, value) {
            focus.call(body());
            execute.call(document, name, false, value);
        },
        // Whether the notes changed (the editing's own input event may have reported it).
        insert: function (html) {
            var root = body();
            var before = markup.get.call(root);
            var at = insertionPoint(root);
            focus.call(root);
            select(at);
            execute.call(document, 'insertHTML', false, html);
            changed();
            return markup.get.call(root) !== before;
        },
        setImageSource: function (key, address) {
            forEach.call(selectAll.call(document, 'img'), function (image) {
                if (image.getAttribute('data-object-key') === key) image.src = address;
            });
        },
        // Where a page made again puts the student back: the caret at the end of the notes,
        // in sight, and kept there while the pictures above it arrive and push it down, until
        // the student takes over.
        caretAtEnd: function () {
            var root = body();
            focus.call(root);
            select(endOf(root));
            followEnd = true;
            toEnd();
        },
        // A caret in the notes (the student was typing in what is replaced) goes on after the
        // new text's last character, not back to its start.
        replaceBody: function (html, next) {
            var root = body();
            var typing = filled && caretIn(root);
            markup.set.call(root, html);
            reported = markup.get.call(root);
            generation = next;
            if (!filled) {
                filled = true;
                setAttribute.call(root, 'contenteditable', 'true');
            }
            if (typing) select(endOf(root));
        }
    });
    Object.defineProperty(window, 'orvane', { value: editing });
    Object.defineProperty(window, 'orvaneChanged', { value: changed });
    // On the document, so it needs no body yet and hears the body's input as it bubbles.
    listen.call(document, 'input', changed, true);
    // A picture's load does not bubble; it is heard on its way down.
    listen.call(document, 'load', function () { if (followEnd) toEnd(); }, true);
    forEach.call(['mousedown', 'wheel', 'keydown', 'touchstart'], function (name) {
        listen.call(document, name, function () { followEnd = false; }, true);
    });
})();
)")
        .arg(QString::fromLatin1(messageName));
}

QString contentSecurityPolicy(const QString &storageDomain)
{
    QString images = QStringLiteral("https: data:");
    // The local study service's object store speaks plain http on this machine only.
    if (isLoopback(storageDomain))
        images += QStringLiteral(" http://") + storageDomain + QStringLiteral(":*");
    return QStringLiteral("default-src 'none'; img-src ") + images +
           QStringLiteral("; style-src 'unsafe-inline'; script-src 'none'");
}

QString head(const QString &storageDomain)
{
    // The head ends at the opening body tag, with no contenteditable. The bridge's first
    // replaceBody sets that, so the body becomes editable only once the notes are in.
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           contentSecurityPolicy(storageDomain) + QStringLiteral("\">\n<style>\n") + styleRules +
           QStringLiteral("</style>\n</head><body spellcheck=\"true\">");
}

QString document(const QString &storageDomain)
{
    // The body is closed at once. The notes arrive later through bodyReplacementScript, never
    // through this string.
    return head(storageDomain) + QStringLiteral("</body></html>");
}

QString js(const QString &text)
{
    // A one-element array is serialised compactly, so `a"b` becomes `["a\"b"]`. Cutting the first
    // and last byte leaves `"a\"b"`, the quoted literal. An empty text gives `[""]` and so `""`.
    // The size check only guards the cut.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    if (array.size() < 2)
        return QStringLiteral("\"\"");
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // JSON leaves these two as they are, but older script engines end a string literal at them;
    // "</" is split so a literal never closes a script element around it.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    // Inside a JavaScript string "\/" reads as "/", so "</style>" becomes "<\/style>" in the
    // script but still evaluates to "</style>".
    literal.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return literal;
}

QString commandScript(const QString &command)
{
    // Example: "bold" gives `window.orvane.command("bold", null);`. In the page this focuses the
    // body, then runs execCommand("bold", false, null).
    return QStringLiteral("window.orvane.command(") + js(command) + QStringLiteral(", null);");
}

QString blockScript(const QString &tag)
{
    // Example: "h2" gives `window.orvane.command("formatBlock", "h2");`, which makes the block at
    // the caret an h2.
    return QStringLiteral("window.orvane.command(") + js(QStringLiteral("formatBlock")) + QStringLiteral(", ") +
           js(tag) + QStringLiteral(");");
}

QString imageInsertionScript(const QString &fragment)
{
    // The call is the script's last and only expression statement, so its value, insert's boolean,
    // is the script's result. NotebookWebController::insertImage reads that value.
    return QStringLiteral("window.orvane.insert(") + js(fragment) + QStringLiteral(");");
}

QString imageSourceScript(const QString &objectKey, const QString &address)
{
    // Sets src on every img whose data-object-key equals the key exactly, and does nothing when
    // none does. This is a script change, not typing, so no input event reports it. canonicalHtml
    // drops the address again on save.
    return QStringLiteral("window.orvane.setImageSource(") + js(objectKey) + QStringLiteral(", ") + js(address) +
           QStringLiteral(");");
}

QString bodyReplacementScript(const QString &html, int generation)
{
    // The generation is written as a number literal. replaceBody records the new markup as already
    // reported, so the replacement is not posted back as an edit.
    return QStringLiteral("window.orvane.replaceBody(") + js(html) + QStringLiteral(", ") +
           QString::number(generation) + QStringLiteral(");");
}

QString caretAtEndScript()
{
    return QStringLiteral("window.orvane.caretAtEnd();");
}

QString escapeAttribute(const QString &text)
{
    // The "&" must be replaced before the other characters. Otherwise the "&" of a "&lt;" just
    // made would become "&amp;lt;". Example: `a"&b` becomes `a&quot;&amp;b`.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QString imageFragment(const QString &url, const QString &objectKey, const QString &alt)
{
    // Example: alt "x.png" gives `<img src="…" data-object-key="…" alt="x.png"><p><br></p>`. The
    // <br> gives the empty paragraph a line for the caret to stand on.
    const auto quoted = [](const QString &text) { return QLatin1Char('"') + escapeAttribute(text) + QLatin1Char('"'); };
    return QStringLiteral("<img src=") + quoted(url) + QStringLiteral(" data-object-key=") + quoted(objectKey) +
           QStringLiteral(" alt=") + quoted(alt) + QStringLiteral("><p><br></p>");
}

QString canonicalHtml(const QString &html)
{
    // Matches a whole <img> tag only if it carries a data-object-key with a non-empty quoted
    // value. Pictures without a key keep their src.
    static const QRegularExpression imageTag(QStringLiteral("<img\\b[^>]*\\bdata-object-key=[\"'][^\"']+[\"'][^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Requires whitespace before "src" and "=" after it. "data-src=" and "srcset=" are therefore
    // untouched. Example: `<img src="x" data-object-key="k">` becomes `<img data-object-key="k">`.
    static const QRegularExpression source(QStringLiteral("\\s+src\\s*=\\s*[\"'][^\"']*[\"']"),
                                           QRegularExpression::CaseInsensitiveOption);
    // If a pattern failed to compile, the HTML is saved as given.
    if (!imageTag.isValid() || !source.isValid())
        return html;
    // All matches are taken from the original text first. Their positions refer to it, and they
    // stay valid in `result` only because the replacements below run from the last match to the
    // first.
    QList<QRegularExpressionMatch> matches;
    for (auto it = imageTag.globalMatch(html); it.hasNext();)
        matches.append(it.next());
    QString result = html;
    // From the last to the first, so the earlier positions stay where they were.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        QString tag = match->captured();
        tag.remove(source);
        result.replace(match->capturedStart(), match->capturedLength(), tag);
    }
    return result;
}

QStringList objectKeys(const QString &html)
{
    // Case-sensitive, unlike canonicalHtml, so only the lower-case attribute name is found.
    static const QRegularExpression key(QStringLiteral("data-object-key=[\"']([^\"']+)[\"']"));
    QStringList keys;
    if (!key.isValid())
        return keys;
    for (auto it = key.globalMatch(html); it.hasNext();) {
        const QString found = it.next().captured(1);
        // Skipping keys already present keeps the first appearance. Keys "a", "b", "a" give ["a",
        // "b"].
        if (!keys.contains(found))
            keys.append(found);
    }
    return keys;
}

QString pdfFileName(const QString &title)
{
    QString name = title;
    // Only "/" and ":" change. "Unit 1/2: notes" gives "Unit 1-2- notes.pdf", and an empty title
    // gives ".pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return name + QStringLiteral(".pdf");
}

} // namespace NotebookPage

#include "features/library/NotebookPage.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace NotebookPage {

namespace {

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

QString tailScript()
{
    return QStringLiteral("\nwindow.orvaneChanged=()=>window.webkit.messageHandlers.orvaneInput.postMessage("
                          "document.body.innerHTML);\n"
                          "document.body.addEventListener('input',window.orvaneChanged);\n"
                          "document.currentScript.remove();\n");
}

QString contentSecurityPolicy(const QString &storageDomain)
{
    const QByteArray digest = QCryptographicHash::hash(tailScript().toUtf8(), QCryptographicHash::Sha256);
    QString images = QStringLiteral("https: data:");
    // The local study service's object store speaks plain http on this machine only.
    if (isLoopback(storageDomain))
        images += QStringLiteral(" http://") + storageDomain + QStringLiteral(":*");
    return QStringLiteral("default-src 'none'; img-src ") + images +
           QStringLiteral("; style-src 'unsafe-inline'; script-src 'sha256-") + QString::fromLatin1(digest.toBase64()) +
           QStringLiteral("'");
}

QString head(const QString &storageDomain)
{
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           contentSecurityPolicy(storageDomain) + QStringLiteral("\">\n<style>\n") + styleRules +
           QStringLiteral("</style>\n</head><body contenteditable=\"true\" spellcheck=\"true\">");
}

QString tail()
{
    return QStringLiteral("</body>\n<script>") + tailScript() + QStringLiteral("</script>\n</html>");
}

QString document(const QString &html, const QString &storageDomain)
{
    return head(storageDomain) + html + tail();
}

QString js(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    if (array.size() < 2)
        return QStringLiteral("\"\"");
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // JSON leaves these two as they are, but older script engines end a string literal at them;
    // "</" is split so a literal never closes a script element around it.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    literal.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return literal;
}

QString commandScript(const QString &command)
{
    return QStringLiteral("document.body.focus(); document.execCommand(") + js(command) +
           QStringLiteral(", false, null);");
}

QString blockScript(const QString &tag)
{
    return QStringLiteral("document.body.focus(); document.execCommand(") + js(QStringLiteral("formatBlock")) +
           QStringLiteral(", false, ") + js(tag) + QStringLiteral(");");
}

QString imageInsertionScript(const QString &fragment)
{
    return QStringLiteral("document.body.focus(); document.execCommand('insertHTML', false, ") + js(fragment) +
           QStringLiteral("); window.orvaneChanged();");
}

QString imageSourceScript(const QString &objectKey, const QString &address)
{
    return QStringLiteral("document.querySelectorAll('img').forEach(i => { if (i.dataset.objectKey === ") +
           js(objectKey) + QStringLiteral(") i.src = ") + js(address) + QStringLiteral("; });");
}

QString bodyReplacementScript(const QString &html)
{
    return QStringLiteral("document.body.innerHTML = ") + js(html) + QStringLiteral(";");
}

QString escapeAttribute(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QString imageFragment(const QString &url, const QString &objectKey, const QString &alt)
{
    const auto quoted = [](const QString &text) { return QLatin1Char('"') + escapeAttribute(text) + QLatin1Char('"'); };
    return QStringLiteral("<img src=") + quoted(url) + QStringLiteral(" data-object-key=") + quoted(objectKey) +
           QStringLiteral(" alt=") + quoted(alt) + QStringLiteral("><p><br></p>");
}

QString canonicalHtml(const QString &html)
{
    static const QRegularExpression imageTag(QStringLiteral("<img\\b[^>]*\\bdata-object-key=[\"'][^\"']+[\"'][^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(QStringLiteral("\\s+src\\s*=\\s*[\"'][^\"']*[\"']"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!imageTag.isValid() || !source.isValid())
        return html;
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
    static const QRegularExpression key(QStringLiteral("data-object-key=[\"']([^\"']+)[\"']"));
    QStringList keys;
    if (!key.isValid())
        return keys;
    for (auto it = key.globalMatch(html); it.hasNext();) {
        const QString found = it.next().captured(1);
        if (!keys.contains(found))
            keys.append(found);
    }
    return keys;
}

QString pdfFileName(const QString &title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return name + QStringLiteral(".pdf");
}

} // namespace NotebookPage

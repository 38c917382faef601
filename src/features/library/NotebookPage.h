#pragma once

#include <QString>
#include <QStringList>

// The notebook's editing page and everything that crosses its border, as plain text: the
// document around the stored HTML, the scripts the editor evaluates in it, the form in which a
// notebook is saved and the object keys the signing pass asks addresses for. Nothing here needs
// a web view, so all of it is tested without one.
namespace NotebookPage {

// The name under which the page posts the body after every input.
inline constexpr char messageName[] = "orvaneInput";

// What the page runs at its creation, before any markup exists: it takes the document's own
// body, innerHTML and editing functions from their prototypes and offers them to the app's
// scripts as `window.orvane`, and reports the body after every input that changed it. A named
// element in the notes (an <img name="body"> makes `document.body` that image) or markup that
// would swallow a script after it (an unclosed <textarea>, <style>, <!--) then changes neither
// what is reported nor what the scripts act on. The report goes to the message handler
// `messageName`, which must be there when this runs, with the body's generation beside it. The
// body becomes editable, and reports begin, with its first filling.
QString bridgeScript();
// The page's content security policy. No script of the document itself runs (a <script> or an
// on… handler in stored HTML runs nothing); pictures come over https, as data, or from the object
// store of a build whose store is this machine.
QString contentSecurityPolicy(const QString &storageDomain);
// The body is not editable yet: keys typed before the notes are in would be lost under them.
QString head(const QString &storageDomain);
// The whole document, with an empty body: the stored HTML goes in after the page has loaded
// (bodyReplacementScript), parsed as a fragment of the body, so nothing of it can reach past the
// body, and nothing after it is parsed into the body.
QString document(const QString &storageDomain);

// The text as a JavaScript string literal, quotes included (JSON's form, which also escapes
// U+2028 and U+2029 and keeps "</script>" harmless inside an evaluated script).
QString js(const QString &text);

QString commandScript(const QString &command);
QString blockScript(const QString &tag);
// Its result: whether the notes changed (at the caret, or at their end when the page has none).
QString imageInsertionScript(const QString &fragment);
QString imageSourceScript(const QString &objectKey, const QString &address);
// Puts `html` in the body as its filling number `generation` (the first filling makes it editable).
QString bodyReplacementScript(const QString &html, int generation);
// Focuses the notes with the caret after their last character.
QString caretAtEndScript();

// An attribute value with "&" escaped first, so an entity written in a file name stays as typed.
QString escapeAttribute(const QString &text);
// The stored picture and the empty paragraph the caret continues on.
QString imageFragment(const QString &url, const QString &objectKey, const QString &alt);

// The form a notebook is saved in: pictures with an object key lose every src (their signed
// address expires); everything else stays byte for byte.
QString canonicalHtml(const QString &html);
// The object keys of the HTML, in order of appearance, each once (written exactly as
// data-object-key, in lower case: the page's dataset reads no other spelling).
QStringList objectKeys(const QString &html);

// The file name proposed for the exported PDF: "/" and ":" would name folders or be refused.
QString pdfFileName(const QString &title);

} // namespace NotebookPage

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

// The script of the document's tail: its two statements report the body after every input.
// A script after </body> is parsed into the body, so it then takes itself out: the body it
// reports, and the notebook saved from it, never carry it.
QString tailScript();
// The page's content security policy. Scripts run only when they are the tail's own (by its
// hash), so a <script> or an on… handler in stored HTML runs nothing; pictures come over https,
// as data, or from the object store of a build whose store is this machine.
QString contentSecurityPolicy(const QString &storageDomain);
QString head(const QString &storageDomain);
QString tail();
// The whole document: head, the stored HTML exactly as it is, tail.
QString document(const QString &html, const QString &storageDomain);

// The text as a JavaScript string literal, quotes included (JSON's form, which also escapes
// U+2028 and U+2029 and keeps "</script>" harmless inside an evaluated script).
QString js(const QString &text);

QString commandScript(const QString &command);
QString blockScript(const QString &tag);
QString imageInsertionScript(const QString &fragment);
QString imageSourceScript(const QString &objectKey, const QString &address);
QString bodyReplacementScript(const QString &html);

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

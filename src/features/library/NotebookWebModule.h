#pragma once

#include <QString>

#include <functional>

class NotebookEditorSurface;
class NotebookWebController;
class QWidget;

// The notebook editor's web page lives in a library of its own, liborvane_notebook_web.so,
// loaded when the first editor is made: the web engine and what it pulls in (some 26 MiB
// resident) stay out of every run that opens no notebook. The library is looked for beside this
// area's own library, which is where both the build and the installation put it.
namespace NotebookWebModule {

// An edit of the page: the body as it is now, and which filling of the body it was made in.
using OnChange = std::function<void(const QString &html, int generation)>;

// The library's one entry: a new editing page over `initialHtml` (its filling number
// `generation`), reporting each edit to `onChange`. Prepares the web engine itself (the page's
// URL scheme before the first profile).
using MakeEditor = NotebookEditorSurface *(*)(const QString &initialHtml, int generation,
                                              NotebookWebController &controller, OnChange onChange, QWidget *parent);
inline constexpr char entryName[] = "orvane_make_notebook_web_editor";
inline constexpr char fileName[] = "liborvane_notebook_web.so";

// Where the library is looked for; an empty path restores the default (beside this library).
QString path();
void setPath(const QString &path);

// A new editing page, loading the library on the first call. When the library cannot be loaded,
// nullptr, with the reason in `error`.
NotebookEditorSurface *makeEditor(const QString &initialHtml, int generation, NotebookWebController &controller,
                                  OnChange onChange, QString *error, QWidget *parent = nullptr);

} // namespace NotebookWebModule

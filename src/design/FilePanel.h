#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QWidget;

// One open or save panel: what it says and which files it offers.
struct FilePanelOptions
{
    QString title;
    QString acceptLabel;
    // A line under the panel's controls, also its tooltip, as plain text; none when empty.
    QString message;
    QStringList nameFilters;
    // The filter shown first; the first one when empty.
    QString selectedNameFilter;
    // Where the panel opens; the home folder when empty or missing.
    QString directory;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    // A save panel asks where a new file goes, proposing `proposedName`; it drops the dots and
    // spaces a typed name ends in ("notes." is "notes"), stays open on a name of nothing else as
    // on an empty one, and asks before replacing a file that is there.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString proposedName;
    // The extension a save panel gives every name typed without it ("notes.v2" becomes
    // "notes.v2.pdf"; "notes.PDF" stays; "notes.pdf." becomes "notes.pdf"), before it asks about
    // a file that is there: appended afterwards, it would replace that file unasked.
    QString defaultSuffix;
    // Window-modal over the parent unless a host lets further panels open meanwhile.
    Qt::WindowModality modality = Qt::WindowModal;
};

// Qt's own file panel (the same on every desktop), awaited without a nested event loop.
namespace FilePanel {

// The object name of the message line, for tests.
inline constexpr char messageObjectName[] = "filePanelMessage";

// One filter per common picture type, then "所有图片" with all of them: the named ones even when
// no plugin reads them (HEIC: a caller that does not read it through design/photo reports such a
// file as unreadable), plus every other format the installed plugins read. Select the last to
// show every picture at once.
QStringList imageNameFilters();

// The user's pictures folder when there is one, else the home folder.
QString picturesDirectory();

// Whether `name` is only dots and spaces (full-width ones too), or empty: no name a file could be
// found by again. A save panel stays open on one; a name proposed to it must not be one.
bool namesNothing(const QString &name);

// Shows the panel over `parent` (free-standing without one) and waits for it. The chosen files,
// in the panel's order; none when the user cancels or the panel is destroyed with its parent
// window. The panel is gone when this returns. Main thread only.
QCoro::Task<QStringList> choose(QWidget *parent, FilePanelOptions options);

} // namespace FilePanel

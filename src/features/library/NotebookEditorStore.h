#pragma once

#include "model/LibraryRecords.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class NotebookWebController;
class SleepClock;
class Toasts;
class QWidget;

enum class NotebookSaveState { Saved, Saving, Unsaved, Conflict, Failed };

// The state behind the editor of one course's notebook: the notebook as loaded, the latest HTML
// the page reported, and the saves that carry it back, one at a time, 900 ms after the last
// change, each naming the version it started from. The service's answer is the only source of a
// version: a save the service refuses as stale (any 409) is a conflict, and nothing more is saved
// until the student reloads the service's copy. A failed or refused save changes nothing, so its
// edits stay pending for the next change, Ctrl+S or "重试同步".
//
// Nothing here is dropped as stale: the notebook is loaded once per screen (again only by the
// retry or the conflict's reload), and the saves are serial by construction.
class NotebookEditorStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds autosaveDelay{900};
    static constexpr int imageSide = 2048;
    static constexpr int imageQuality = 88;
    static constexpr qint64 imageByteCap = 20 * 1024 * 1024;

    // `clock` must outlive the store.
    NotebookEditorStore(QString courseId, SleepClock &clock, QObject *parent = nullptr);
    ~NotebookEditorStore() override;

    // Where the store's lines go; none when unset or gone.
    void setToasts(Toasts *toasts);
    // How a written PDF is shown to the student; the file manager's by default.
    void setReveal(std::function<void(const QString &path)> reveal);
    // The largest JPEG an inserted picture may become (tests make it small).
    void setImageByteCap(qint64 bytes) { m_imageByteCap = bytes; }

    const QString &courseId() const { return m_courseId; }
    NotebookWebController &editor() const { return *m_editor; }
    const Loadable<bool> &state() const { return m_state; }
    const std::optional<Notebook> &notebook() const { return m_notebook; }
    NotebookSaveState saveState() const { return m_saveState; }
    bool insertingImage() const { return m_insertingImage; }
    bool exporting() const { return m_exporting; }
    bool reloading() const { return m_reloading; }
    bool saveInFlight() const { return m_saveInFlight; }
    const QString &html() const { return m_html; }
    // Edits that no successful save has carried yet.
    bool hasPendingEdits() const { return m_lastSavedRevision < m_editRevision; }

    QCoro::Task<void> loadIfNeeded();
    QCoro::Task<void> load();
    // The page's report after an input: the body as it is now.
    void editorChanged(const QString &html);
    QCoro::Task<void> saveNow();
    // The screen goes: the autosave's wait ends, and whether the pending edits must still be
    // saved (nothing is saved in a conflict). The screen then keeps the store alive for
    // drainSaveQueue() (LibraryScreens' flush).
    bool prepareToLeave();
    QCoro::Task<void> reloadFromServer();
    // Sends every pending edit, one save after another; returns at once while another drain runs
    // (that one sends them), so waiting for the queue to be empty is waiting for drainEnded.
    QCoro::Task<void> drainSaveQueue();

    // Asks for a picture, then inserts it; asks where, then exports. `panelParent` carries the
    // window-modal panel.
    QCoro::Task<void> insertImage(QWidget *panelParent);
    QCoro::Task<void> exportPDF(QWidget *panelParent);
    // The same without the panels: the chosen file, the chosen place.
    QCoro::Task<void> insertImageFrom(QString file);
    QCoro::Task<void> exportTo(QString path);

Q_SIGNALS:
    void changed();
    void drainEnded();

private:
    void adopt(const Notebook &notebook);
    void setSaveState(NotebookSaveState state);
    void toast(const QString &text);
    void queueSave();
    QCoro::Task<void> autosaveAfterPause();
    QCoro::Task<void> signExistingImages(QString html);

    const QString m_courseId;
    SleepClock &m_clock;
    NotebookWebController *m_editor;
    QPointer<Toasts> m_toasts;
    std::function<void(const QString &)> m_reveal;
    qint64 m_imageByteCap = imageByteCap;
    Loadable<bool> m_state;
    std::optional<Notebook> m_notebook;
    NotebookSaveState m_saveState = NotebookSaveState::Saved;
    bool m_insertingImage = false;
    bool m_exporting = false;
    bool m_reloading = false;
    QString m_html;
    int m_editRevision = 0;
    int m_lastSavedRevision = 0;
    bool m_saveInFlight = false;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};

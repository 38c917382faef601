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
#include <memory>
#include <optional>

class NotebookWebController;
class SleepClock;
class Toasts;
class QWidget;

enum class NotebookSaveState { Saved, Saving, Unsaved, Conflict, Failed };

// The state behind the editor of one course's notebook: the notebook as loaded, the latest HTML
// the page reported, and the saves that carry it back, one at a time, 900 ms after the last
// change, each naming the version it started from. The service's answer is the only source of a
// version. A failed or refused save changes nothing, so its edits stay pending for the next
// change, Ctrl+S or "重试同步".
//
// A save whose answer never came (the connection dropped, the wait ran out), or came from a
// gateway or limiter in front of the service (a 5xx, a 429), may have been stored: the service then holds the student's
// own text one version ahead. So a 409, and the next save after such a loss, first read the notebook: when it holds
// what that save sent, its version is taken over and saving goes on; only otherwise is the 409 a conflict, and nothing
// more is saved until the student reloads the service's copy.
//
// Stale page reports are dropped: each names the filling of the page's body it was made in, and
// one made before the last replacement (a reload) is ignored. Otherwise nothing is stale: the
// notebook is loaded once per store (again only by the retry or the conflict's reload), and the
// saves are serial by construction. While edits the service has not taken exist, the store says
// so to PendingWork, sends them when PendingWork asks (a quit, a sign-out), and drops them when the
// student gives them up to leave.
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
    // Which filling of the page's body is current: the page is made with it, every body
    // replacement counts up.
    int bodyGeneration() const { return m_bodyGeneration; }
    // Edits that no successful save has carried yet.
    bool hasPendingEdits() const { return m_lastSavedRevision < m_editRevision; }

    QCoro::Task<void> loadIfNeeded();
    QCoro::Task<void> load();
    // The page's report after an input: the body as it is now, in the body's filling
    // `generation`; one from before the last replacement is dropped.
    void pageReported(const QString &html, int generation);
    // An edit of the current body.
    void editorChanged(const QString &html);
    QCoro::Task<void> saveNow();
    // The screen goes: the autosave's wait ends, and whether the pending edits must still be
    // saved (nothing is saved in a conflict). The screen then keeps the store alive for
    // drainSaveQueue() (LibraryScreens' flush).
    bool prepareToLeave();
    QCoro::Task<void> reloadFromServer();
    // Gives the pictures of the current notes new addresses, for a page made again from a store
    // kept after its screen went: the addresses it signed before may have lapsed since.
    QCoro::Task<void> signImagesAgain();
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
    void markUnsaved();
    // The service's copy, read to settle a save whose answer was lost; none when it cannot be
    // read (the save has failed then, and says so).
    QCoro::Task<std::optional<Notebook>> readBack();
    // Whether the service holds what the unanswered save sent; if so its version is taken over.
    bool settleUnanswered(const Notebook &current);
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
    int m_bodyGeneration = 0;
    bool m_saveInFlight = false;
    // The last save whose answer was lost, until the service's copy has said whether it was stored.
    struct UnansweredSave
    {
        QString body;
        int revision = 0;
    };
    std::optional<UnansweredSave> m_unanswered;
    // Held while edits the service has not taken exist.
    std::shared_ptr<void> m_unsavedMark;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};

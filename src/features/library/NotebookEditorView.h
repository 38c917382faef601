#pragma once

#include "app/Outliving.h"
#include "features/library/NotebookEditorStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ActivitySpinner;
class Eyebrow;
class LoadableBody;
class NotebookEditorSurface;
class PillButton;
class QLabel;
class ShellStore;
class SleepClock;
class Tag;

// The editor of one course's notebook: the way back, the sync state and the export on top; once
// the notebook is loaded its heading, the conflict banner while a conflict waits, the formatting
// toolbar and the editing page. Leaving the screen saves what is still pending: the store stays
// alive until that save has ended, and quitting the app waits for it. A store whose edits the
// service has not taken (a save running, failed or in conflict) is kept for the signed-in run: the
// same notebook opened again takes it over, with those edits, their chip and banner.
class NotebookEditorView : public QWidget
{
    Q_OBJECT

public:
    NotebookEditorView(QString courseId, ShellStore &shell, QWidget *parent = nullptr);
    // `clock` (the autosave's wait) must outlive the screen and any save it leaves running.
    NotebookEditorView(QString courseId, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~NotebookEditorView() override;

    NotebookEditorStore &store() const { return *m_store; }
    // The editing page, once the loaded notebook has been shown (none if its library could not
    // be loaded: the page's place then says why).
    NotebookEditorSurface *webEditor() const;

    // The status chip's text for a save state.
    static QString statusText(NotebookSaveState state);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    QWidget *buildLoaded();
    QWidget *buildBanner();
    QWidget *buildToolbar();
    void back();
    void leave();
    void format(const QString &script);

    ShellStore &m_shell;
    // This screen's own store, or the one a screen of the same course left saving.
    std::optional<Outliving<NotebookEditorStore>> m_ownStore;
    std::optional<Outliving<NotebookEditorStore>::Keep> m_keptStore;
    NotebookEditorStore *m_store;
    PillButton *m_back;
    QWidget *m_status;
    ActivitySpinner *m_savingSpinner;
    Tag *m_chip;
    PillButton *m_retry;
    PillButton *m_export;
    LoadableBody *m_body;
    QPointer<Eyebrow> m_code;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_meta;
    QPointer<QWidget> m_banner;
    QPointer<PillButton> m_reload;
    QPointer<QWidget> m_imageButton;
    QPointer<NotebookEditorSurface> m_webEditor;
};

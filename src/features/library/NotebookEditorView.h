#pragma once

#include "app/Outliving.h"
#include "features/library/NotebookEditorStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class ActivitySpinner;
class ErrorState;
class Eyebrow;
class OrganicCard;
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

    // A page whose process ends is made again at once from the store's notes, unless this many
    // have ended within `pageLossWindow`: then the page's place says so, with "重新加载".
    static constexpr int pageLossLimit = 3;
    static constexpr std::chrono::minutes pageLossWindow{1};
    // A page not ready this long after it was made counts as lost.
    static constexpr std::chrono::seconds pageReadyBound{30};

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
    // The editing page in the sheet: the first over the store's notes as they are, a later one
    // (`again`) over their saved form, with new addresses for the pictures and the caret in it.
    void makePage(bool again);
    void pageLost();
    // A page in place of the lost one, or the error once they keep ending; `tell`: the student
    // saw the page go.
    void restorePage(bool tell);
    void forgetPageLosses();
    void callOffReadyWatch();
    void updateToolbar();

    ShellStore &m_shell;
    SleepClock &m_clock;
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
    QList<QPointer<QWidget>> m_formatButtons;
    QPointer<NotebookEditorSurface> m_webEditor;
    QPointer<OrganicCard> m_sheet;
    QPointer<ErrorState> m_pageError;
    // The page losses of the last window, each called off when the screen goes.
    std::map<int, std::function<void()>> m_recentPageLosses;
    int m_nextPageLoss = 0;
    // Calls off the wait for the current page to be ready.
    std::function<void()> m_readyWatch;
    // The page was lost and none is made yet: the screen was out of sight, or a leave was settling.
    bool m_pageMissing = false;
};

#pragma once

#include "app/Outliving.h"
#include "features/library/ResourceUploadSheet.h"
#include "features/library/ResourcesStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KeyedColumn;
class LoadableBody;
class PillButton;
class PillTextField;
class PillToggle;
class QAction;
class ShellStore;
class SleepClock;

// The resources destination: the files students share, as a grid of cards under the category
// chips and the search, with the upload sheet behind "上传资源" and Ctrl+U. The list loads when
// the screen is first shown; Ctrl+R, the retry and a finished upload load it again. Hidden,
// the screen ends its store's pending search and load; downloads, openings and the reloads
// they start run to their end (the store is held as Outliving).
class ResourcesView : public QWidget
{
    Q_OBJECT

public:
    explicit ResourcesView(ShellStore &shell, QWidget *parent = nullptr);
    // `clock` (the search's pause, the cards' ages) must outlive the screen and its downloads.
    ResourcesView(ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~ResourcesView() override;

    ResourcesStore &store() const { return *m_store; }
    // The sheet on show, if any.
    ResourceUploadSheet *uploadSheet() const { return m_sheet; }

    void showUpload();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> reload(Outliving<ResourcesStore>::Keep store);
    static QCoro::Task<void> download(Outliving<ResourcesStore>::Keep store, SharedResource resource,
                                      QPointer<QWidget> panelParent);
    static QCoro::Task<void> open(Outliving<ResourcesStore>::Keep store, SharedResource resource);
    void startReload();
    void render();

    ShellStore &m_shell;
    SleepClock &m_clock;
    Outliving<ResourcesStore> m_store;
    QList<PillToggle *> m_chips;
    PillTextField *m_search;
    PillButton *m_uploadButton;
    LoadableBody *m_body;
    QPointer<KeyedColumn> m_grid;
    QPointer<ResourceUploadSheet> m_sheet;
};

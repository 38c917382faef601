#pragma once

#include "app/Outliving.h"
#include "features/library/DeadlinesStore.h"

#include <QPointer>
#include <QWidget>

#include <map>

class EasedHeight;
class KeyedColumn;
class LoadableBody;
class PillToggle;
class QAction;
class Session;
class ShellStore;
class SleepClock;

// The root screen of the deadlines destination: the header with its refresh button, the three
// filter pills and the deadlines of the chosen filter, one row each. It loads when shown unless a
// list is on show, and on the refresh button, Ctrl+R and the failure's retry; its load ends when
// it is hidden. Done-marks run on the store and outlive the screen (Outliving): one clicked just
// before the screen goes still reaches the service, toasts and refreshes the badges.
class DeadlinesView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listMotionMs = 220;

    DeadlinesView(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    // `clock` tells the time the rows are written against; it must outlive the screen and the
    // changes that outlive it.
    DeadlinesView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~DeadlinesView() override;

    DeadlinesStore &store() const { return *m_store; }
    QAction *refreshAction() const { return m_refreshAction; }

    // The empty list's line under each filter.
    static QString emptyDetail(DeadlinesStore::Filter filter);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startLoad();
    void startChange(const Deadline &deadline, const QString &personalState);
    QWidget *buildList();
    void render();

    ShellStore &m_shell;
    SleepClock &m_clock;
    Outliving<DeadlinesStore> m_store;
    std::map<DeadlinesStore::Filter, PillToggle *> m_pills;
    LoadableBody *m_body;
    QAction *m_refreshAction;
    // The list content; the body deletes it when it leaves the content.
    QPointer<EasedHeight> m_listClip;
    QPointer<KeyedColumn> m_list;
};

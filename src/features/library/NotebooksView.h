#pragma once

#include "model/LibraryRecords.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class KeyedColumn;
class LoadableBody;
class NotebookCard;
class NotebooksStore;
class PillTextField;
class ShellStore;
class SleepClock;

// The notebooks destination: one card per course's notebook, narrowed by the search field as
// the student types. A card pushes that notebook's editor onto this destination's own stack.
// The list is loaded when the screen is first shown and again only by the retry or Ctrl+R.
class NotebooksView : public QWidget
{
    Q_OBJECT

public:
    explicit NotebooksView(ShellStore &shell, QWidget *parent = nullptr);
    // `clock` (the time the meta lines count from) must outlive the screen.
    NotebooksView(ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~NotebooksView() override;

    NotebooksStore &store() const { return *m_store; }

    // The notebooks whose title, course code or course name holds the query (trimmed, any case),
    // in the list's order; every one for an empty query.
    static std::vector<Notebook> filtered(const std::vector<Notebook> &notebooks, const QString &search);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void open(const QString &courseId);

    ShellStore &m_shell;
    SleepClock &m_clock;
    NotebooksStore *m_store;
    PillTextField *m_search;
    LoadableBody *m_body;
    QPointer<KeyedColumn> m_grid;
};

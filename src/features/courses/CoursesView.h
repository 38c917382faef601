#pragma once

#include "features/courses/CourseListFilter.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class CourseGridCard;
class CoursesStore;
class DashedTile;
class EmptyState;
class ErrorState;
class KeyedColumn;
class LoadableBody;
class LoadingState;
class PillTextField;
class PillToggle;
class SleepClock;
class QLabel;
class ScreenHeader;
class Session;
class ShellStore;
class QVBoxLayout;

// The root screen of the courses destination: the header with the course count and the search,
// the filter pills, then the course cards and the two action tiles. While it is shown its store
// reloads the list every 15 s; a Moodle sync that starts anywhere reloads it as well.
class CoursesView : public QWidget
{
    Q_OBJECT

public:
    CoursesView(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    // `clock` must outlive the screen.
    CoursesView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
    ~CoursesView() override;

    CoursesStore &store() const { return *m_store; }
    QString subtitle() const;
    CourseListFilter filter() const { return m_filter; }
    void setFilter(CourseListFilter filter);
    void setSearch(const QString &text);

    // What is on show, for the tests.
    ScreenHeader *header() const { return m_header; }
    PillTextField *searchField() const { return m_search; }
    PillToggle *pill(CourseListFilter filter) const { return m_pills.at(filter); }
    QWidget *refreshingIndicator() const { return m_refreshing; }
    const std::vector<CourseGridCard *> &cards() const { return m_cards; }
    DashedTile *syncTile() const { return m_syncTile; }
    DashedTile *agentTile() const { return m_agentTile; }
    LoadingState *loadingState() const;
    ErrorState *errorState() const;
    // The "no match" state above the grid, and the "no courses" state below it; null when not shown.
    EmptyState *noMatchState() const;
    EmptyState *noCoursesState() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void renderBody();
    QWidget *buildList();

    Session &m_session;
    ShellStore &m_shell;
    CoursesStore *m_store;
    CourseListFilter m_filter = CourseListFilter::All;
    ScreenHeader *m_header;
    PillTextField *m_search;
    std::map<CourseListFilter, PillToggle *> m_pills;
    QWidget *m_refreshing;
    LoadableBody *m_body;
    // The list content and its parts; the body deletes them when it leaves the content.
    QPointer<KeyedColumn> m_grid;
    std::vector<CourseGridCard *> m_cards;
    DashedTile *m_syncTile = nullptr;
    DashedTile *m_agentTile = nullptr;
    QPointer<EmptyState> m_noMatch;
    QPointer<EmptyState> m_noCourses;
};

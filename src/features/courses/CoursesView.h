#pragma once

#include "features/courses/CourseListFilter.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class CoursesStore;
class EmptyState;
class KeyedColumn;
class LoadableBody;
class PillTextField;
class PillToggle;
class SleepClock;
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
    // Only while the number of courses is known.
    std::optional<QString> subtitle() const;
    CourseListFilter filter() const { return m_filter; }
    void setFilter(CourseListFilter filter);
    void setSearch(const QString &text);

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
    QPointer<EmptyState> m_noMatch;
    QPointer<EmptyState> m_noCourses;
};

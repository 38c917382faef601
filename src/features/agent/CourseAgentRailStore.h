#pragma once

#include "model/CourseRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

// The model behind the workspace's courseware rail: the student's coursewares as the service
// lists them, and the student's courses by id so that each courseware can be labelled, grouped
// and searched by its course.
//
// Loads may overlap (the page shown again, a retry): only the newest applies its outcome, and an
// older one changes nothing whenever it ends, so the rail shows the newest lists, not the last to
// arrive. A list on show stays through a reload, a failed one and a cancelled one, and the screen
// hears of a reload only when it brings new lists. Every call runs through the store's request
// scope, so nothing resumes into a store that has gone.
class CourseAgentRailStore : public QObject
{
    Q_OBJECT

public:
    // One course's block in the rail, keyed by the course id its items share.
    struct Group
    {
        QString id;
        QString title; // the course's name, "其他课程" for a course the student's list lacks
        QString code;  // empty for such a course
        std::vector<LogicalCourseware> items;
    };

    explicit CourseAgentRailStore(QObject *parent = nullptr);
    ~CourseAgentRailStore() override;

    const Loadable<std::vector<LogicalCourseware>> &state() const { return m_coursewares.state(); }
    const std::map<QString, Course> &courses() const { return m_courses; }

    // Fetches both lists together. A list already on screen stays during the reload and after a
    // failed one; only a first load shows its failure. Never throws for a failed call.
    QCoro::Task<void> load();
    // The screen stopped waiting: the running loads end as cancelled, quietly.
    void cancelLoad();

    // The name of the course the courseware belongs to, while the loaded list holds it.
    std::optional<QString> courseName(const QString &logicalCoursewareId) const;
    // `coursewares` grouped by course in order of first appearance, with the rail's search
    // applied to each courseware's title and its course's name and code.
    std::vector<Group> groups(const std::vector<LogicalCourseware> &coursewares, const QString &search) const;

Q_SIGNALS:
    void changed();

private:
    // What one load brings back.
    struct Lists
    {
        std::vector<LogicalCourseware> coursewares;
        std::vector<Course> courses;
    };

    QCoro::Task<Lists> fetchLists();
    std::vector<LogicalCourseware> adopt(Lists lists);

    std::map<QString, Course> m_courses;
    Loader<std::vector<LogicalCourseware>, Lists> m_coursewares;
    int m_loadSerial = 0;
    RequestScope m_requests; // last: aborts every call first when the store goes
};

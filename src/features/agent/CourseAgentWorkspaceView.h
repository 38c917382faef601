#pragma once

#include "app/SleepClock.h"
#include "model/CourseRecords.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CourseAgentConversation;
class CourseAgentRailStore;
class KeyedColumn;
class PillTextField;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class Session;
class ShellStore;
class SpacedText;
class Tag;

// The page of the course generation workspace: the rail of the student's coursewares grouped by
// course, with a search and a status line per courseware, beside the conversation pane of the
// selected courseware or, while nothing is selected, an introduction.
//
// The selection is the route's courseware until a row is clicked; loading the list never
// changes it, and a selected courseware missing from the list keeps its pane.
class CourseAgentWorkspaceView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int railWidth = 260;

    CourseAgentWorkspaceView(const std::optional<QString> &logicalId, Session &session, ShellStore &shell,
                             SleepClock &clock = SleepClock::monotonic(), QWidget *parent = nullptr);
    ~CourseAgentWorkspaceView() override;

    const std::optional<QString> &logicalId() const { return m_logicalId; }
    // The route's courseware changed while the page stays: a new id is selected, none keeps the
    // selection.
    void setLogicalId(const std::optional<QString> &logicalId);
    const std::optional<QString> &selectedId() const { return m_selectedId; }
    void select(const QString &logicalId);
    const QString &search() const { return m_searchText; }

    CourseAgentRailStore &rail() const { return *m_rail; }
    // Null while nothing is selected.
    CourseAgentConversation *pane() const { return m_pane; }
    PillTextField *searchField() const { return m_search; }
    // Null while the rail's list is not loaded.
    Tag *pendingTag() const { return m_pending; }
    // The count on the pending tag: coursewares without a lesson whose job did not succeed.
    static int pendingCount(const std::vector<LogicalCourseware> &coursewares);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void renderRail();
    void renderList(const std::vector<LogicalCourseware> &list);
    void renderDetail();
    QWidget *introduction();
    void renderIntroduction();
    void reloadRail();
    void back();

    std::optional<QString> m_logicalId;
    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    std::optional<QString> m_selectedId;
    QString m_searchText;
    bool m_shown = false;

    Tag *m_pending = nullptr;
    PillTextField *m_search = nullptr;
    QVBoxLayout *m_listSlot = nullptr;
    QWidget *m_list = nullptr;
    // While a list is on show: the line for an empty list or search, and the course blocks.
    QLabel *m_listLine = nullptr;
    KeyedColumn *m_groups = nullptr;
    QVBoxLayout *m_detailSlot = nullptr;
    QWidget *m_intro = nullptr;
    // While the introduction is on show: its title and line, and the sync it offers for an empty
    // list.
    QLabel *m_introTitle = nullptr;
    SpacedText *m_introLine = nullptr;
    QWidget *m_introSync = nullptr;
    CourseAgentConversation *m_pane = nullptr;
    QHBoxLayout *m_titleRow = nullptr;

    // A child made before any widget: its calls end first when the page's children go.
    CourseAgentRailStore *m_rail;
};

#pragma once

#include "model/MoodleRecords.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <set>
#include <vector>

class EmptyState;
class HoverState;
class OnOffProgress;
class PillButton;
class PillTextField;
class PillToggle;
class QVBoxLayout;

// One Moodle course as a selectable row: a round mark, the kind of course, its name and a grey
// line about it. The whole row is one button that runs its action; a course Moodle no longer
// offers is dimmed and cannot be clicked.
class MoodleCourseRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int animationMs = 150;
    static constexpr qreal unavailableOpacity = 0.55;
    static constexpr qreal markSize = 24;
    static constexpr qreal cornerRadius = 20;

    MoodleCourseRow(MoodleCourse course, bool isOn, std::function<void()> action, QWidget *parent = nullptr);

    const MoodleCourse &course() const { return m_course; }
    // The same course as the service sent it again (the row is identified by the id).
    void setCourse(MoodleCourse course);
    bool isOn() const;
    // Follows the selection; the look fades over animationMs while the row is on screen.
    void setOn(bool on);
    void setAction(std::function<void()> action);
    bool isHovering() const;
    // 0 fully unselected, 1 fully selected; between the two while the look changes.
    qreal onProgress() const;
    void setDuration(int milliseconds);

    // The grey second line.
    QString meta() const;
    qreal opacity() const;
    QColor markColor() const;
    QColor backgroundColor() const;
    QColor nameColor() const;
    QFont nameFont() const;
    static QFont metaFont();
    // The name as laid out in `textWidth`: at most two lines, the second cut short with an ellipsis.
    QStringList nameLines(qreal textWidth) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    qreal textWidth(qreal rowWidth) const;
    void refreshState();

    MoodleCourse m_course;
    std::function<void()> m_action;
    bool m_focusRing = false;
    OnOffProgress *m_progress;
    HoverState *m_hover;
};

// "已选择 N 门课程" with the number in bold, drawn as plain text runs.
class MoodleSelectionSummary : public QWidget
{
    Q_OBJECT

public:
    explicit MoodleSelectionSummary(qsizetype count = 0, QWidget *parent = nullptr);
    qsizetype count() const { return m_count; }
    void setCount(qsizetype count);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qsizetype m_count;
};

// A borderless text button in the accent's dark tone; a disabled one is drawn faded.
class MoodleTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal disabledOpacity = 0.45;

    explicit MoodleTextButton(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    qreal opacity() const { return isEnabled() ? 1.0 : disabledOpacity; }
    static QFont titleFont();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_focusRing = false;
};

// The control with which the student picks the Moodle courses the service may read: a search
// field, a current and an archived tab, an optional re-read of the catalogue, the size of the
// selection with a bulk button, and a row per course in view.
//
// The host owns the courses and the selection. Every change the student makes is announced with
// selectedChanged(); a change the host makes itself comes in through setSelected(). The selector
// never talks to the service and does not scroll: hosts put it in a scroll view.
class MoodleCourseSelector : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { Current, Archived };
    static constexpr std::array<Tab, 2> allTabs{Tab::Current, Tab::Archived};
    static QString tabRawValue(Tab tab);

    MoodleCourseSelector(std::vector<MoodleCourse> courses, std::set<QString> selected,
                         std::function<void()> onRefresh = {}, bool isRefreshing = false, QWidget *parent = nullptr);

    const std::vector<MoodleCourse> &courses() const { return m_courses; }
    // Replaces the list; the search text and the tab stay.
    void setCourses(std::vector<MoodleCourse> courses);
    const std::set<QString> &selected() const { return m_selected; }
    // The host's own change of the selection; not announced back.
    void setSelected(std::set<QString> selected);
    bool isRefreshing() const { return m_refreshing; }
    void setRefreshing(bool refreshing);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    // The rules, free of widgets.
    static bool isArchived(const MoodleCourse &course);
    static bool isAvailable(const MoodleCourse &course);
    static qsizetype currentCount(const std::vector<MoodleCourse> &courses);
    // The search text as it is matched: horizontal blanks trimmed at both ends, lower-cased.
    static QString normalizedQuery(const QString &query);
    static std::vector<MoodleCourse> visible(const std::vector<MoodleCourse> &courses, const QString &query, Tab tab);
    static std::vector<MoodleCourse> selectableVisible(const std::vector<MoodleCourse> &visible);
    static std::set<QString> toggle(std::set<QString> selected, const MoodleCourse &course);
    static std::set<QString> toggleVisible(std::set<QString> selected, const std::vector<MoodleCourse> &visible);
    static QString meta(const MoodleCourse &course);
    // The bulk button's title for the courses in view.
    static QString bulkTitle(const std::set<QString> &selected, const std::vector<MoodleCourse> &visible);

    PillTextField *searchField() const { return m_search; }
    PillToggle *currentTabToggle() const { return m_currentToggle; }
    PillToggle *archivedTabToggle() const { return m_archivedToggle; }
    // Absent without a refresh action.
    PillButton *refreshButton() const { return m_refresh; }
    MoodleSelectionSummary *summary() const { return m_summary; }
    MoodleTextButton *bulkButton() const { return m_bulk; }
    EmptyState *emptyState() const { return m_empty; }
    // The rows in view, top to bottom.
    const std::vector<MoodleCourseRow *> &rows() const { return m_rows; }

Q_SIGNALS:
    void selectedChanged(const std::set<QString> &selected);

private:
    void userToggle(const MoodleCourse &course);
    void userToggleVisible();
    void applyUserSelection(std::set<QString> selected);
    void refreshList();
    void refreshSelection();
    void refreshTabs();

    std::vector<MoodleCourse> m_courses;
    std::vector<MoodleCourse> m_visible;
    std::set<QString> m_selected;
    std::function<void()> m_onRefresh;
    bool m_refreshing;
    QString m_query;
    Tab m_tab = Tab::Current;

    PillTextField *m_search = nullptr;
    PillToggle *m_currentToggle = nullptr;
    PillToggle *m_archivedToggle = nullptr;
    PillButton *m_refresh = nullptr;
    MoodleSelectionSummary *m_summary = nullptr;
    MoodleTextButton *m_bulk = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    std::vector<MoodleCourseRow *> m_rows;
};

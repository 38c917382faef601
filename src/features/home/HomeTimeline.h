#pragma once

#include "design/CardButton.h"
#include "features/home/HomeDigest.h"

#include <QWidget>

#include <functional>
#include <vector>

class ClampedText;
class KeyedColumn;
class PillButton;
class QLabel;
class Tag;

// One row of today's timeline as a card that lifts under the pointer; a click anywhere on it
// opens the row. A reload brings the same row (by id) up to date in place, so the pointer's
// hover and a press under way stay with it.
class HomeTimelineRowButton : public CardButton
{
    Q_OBJECT

public:
    static constexpr int timeColumnWidth = 62;
    static constexpr int chevronSize = 15;

    explicit HomeTimelineRowButton(const HomeTimelineRow &row, QWidget *parent = nullptr);
    // The same row as a later digest tells it.
    void setRow(const HomeTimelineRow &row);

    const HomeTimelineRow &row() const { return m_row; }
    QLabel *timeLabel() const { return m_time; }
    ClampedText *titleText() const { return m_title; }
    // Null when the row has no detail.
    ClampedText *detailText() const;

private:
    HomeTimelineRow m_row;
    QLabel *m_time;
    ClampedText *m_title;
    Tag *m_kind;
    ClampedText *m_detail;
};

// The rows of today's timeline on a rail: a line down the left gutter with a dot for each row.
// Rows are kept by id across digests: a row that stays is the same widget, updated in place.
class HomeTimelineRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int gutter = 28;

    HomeTimelineRail(const std::vector<HomeTimelineRow> &rows, std::function<void(const HomeTimelineRow &)> onOpen,
                     QWidget *parent = nullptr);

    void setRows(const std::vector<HomeTimelineRow> &rows);
    std::vector<HomeTimelineRowButton *> rowButtons() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(const HomeTimelineRow &)> m_onOpen;
    KeyedColumn *m_rows;
};

// In place of the rail when today has no row: a dashed card that sends the student to the courses.
class HomeTimelineEmpty : public QWidget
{
    Q_OBJECT

public:
    explicit HomeTimelineEmpty(std::function<void()> onCourses, QWidget *parent = nullptr);

    PillButton *coursesButton() const { return m_button; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    PillButton *m_button;
};

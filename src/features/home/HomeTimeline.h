#pragma once

#include "design/CardButton.h"
#include "features/home/HomeDigest.h"

#include <QWidget>

#include <functional>
#include <vector>

class ClampedText;
class PillButton;
class QLabel;
class Tag;

// One row of today's timeline as a card that lifts under the pointer; a click anywhere on it
// opens the row.
class HomeTimelineRowButton : public CardButton
{
    Q_OBJECT

public:
    static constexpr int timeColumnWidth = 62;
    static constexpr int chevronSize = 15;

    explicit HomeTimelineRowButton(const HomeTimelineRow &row, QWidget *parent = nullptr);

    const HomeTimelineRow &row() const { return m_row; }
    QLabel *timeLabel() const { return m_time; }
    ClampedText *titleText() const { return m_title; }
    // Null when the row has no detail.
    ClampedText *detailText() const { return m_detail; }

private:
    HomeTimelineRow m_row;
    QLabel *m_time;
    ClampedText *m_title;
    ClampedText *m_detail = nullptr;
};

// The rows of today's timeline on a rail: a line down the left gutter with a dot for each row.
class HomeTimelineRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int gutter = 28;

    HomeTimelineRail(const std::vector<HomeTimelineRow> &rows, std::function<void(const HomeTimelineRow &)> onOpen,
                     QWidget *parent = nullptr);

    const std::vector<HomeTimelineRowButton *> &rowButtons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<HomeTimelineRowButton *> m_buttons;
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

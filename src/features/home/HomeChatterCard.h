#pragma once

#include "design/CardButton.h"
#include "design/OrganicCard.h"
#include "model/DashboardRecord.h"

#include <QWidget>

#include <functional>
#include <vector>

class Avatar;
class ClampedText;
class HomeSectionHeading;
class KeyedColumn;
class HoverState;
class QLabel;
class SpacedText;

// One activity line: the author's avatar, the line and its age; tinted under the pointer. A
// reload brings the same line (by id) up to date in place, so the pointer's hover and a press
// under way stay with it.
class HomeChatterRow : public CardButton
{
    Q_OBJECT

public:
    // `age` is the line's age as the digest tells it.
    HomeChatterRow(const Dashboard::Activity &activity, const QString &age, QWidget *parent = nullptr);
    // The same line as a later load tells it; only what changed is drawn again.
    void setActivity(const Dashboard::Activity &activity, const QString &age);

    // The line shown and announced: "author · text", or the text alone without an author.
    static QString text(const Dashboard::Activity &activity);

    const Dashboard::Activity &activity() const { return m_activity; }
    Avatar *avatar() const { return m_avatar; }
    ClampedText *lineText() const { return m_line; }
    QLabel *ageLabel() const { return m_age; }
    bool isHovering() const;

private:
    Dashboard::Activity m_activity;
    Avatar *m_avatar;
    ClampedText *m_line;
    QLabel *m_age;
    HoverState *m_hover;
};

// "同学们在聊": the community lines the dashboard carries, with a link to the community. The lines
// are kept by id across reloads: a new line gets a row, a gone one loses its row, and the others
// stay the widgets they were.
class HomeChatterCard : public OrganicCard
{
    Q_OBJECT

public:
    static constexpr qreal emptyLineSpacing = 3;

    // `ages` holds each line's age, in the same order (a missing one reads "刚刚").
    HomeChatterCard(const std::vector<Dashboard::Activity> &activities, const std::vector<QString> &ages,
                    std::function<void(const Dashboard::Activity &)> onOpen, std::function<void()> onCommunity,
                    QWidget *parent = nullptr);
    // The lines of a later load, with their ages at its instant.
    void setActivities(const std::vector<Dashboard::Activity> &activities, const std::vector<QString> &ages);

    HomeSectionHeading *heading() const { return m_heading; }
    std::vector<HomeChatterRow *> rows() const;
    // Null while there are activities.
    SpacedText *emptyLabel() const;

private:
    std::function<void(const Dashboard::Activity &)> m_onOpen;
    HomeSectionHeading *m_heading;
    KeyedColumn *m_rows;
    QWidget *m_emptyBox;
    SpacedText *m_empty;
};

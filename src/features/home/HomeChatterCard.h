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
class HoverState;
class QLabel;
class SpacedText;

// One activity line: the author's avatar, the line and its age; tinted under the pointer.
class HomeChatterRow : public CardButton
{
    Q_OBJECT

public:
    // `age` is the line's age as the digest tells it.
    HomeChatterRow(const Dashboard::Activity &activity, const QString &age, QWidget *parent = nullptr);
    // A later digest's age: only the age line changes, and only when its text does.
    void setAge(const QString &age);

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

// "同学们在聊": the community lines the dashboard carries, with a link to the community.
class HomeChatterCard : public OrganicCard
{
    Q_OBJECT

public:
    static constexpr qreal emptyLineSpacing = 3;

    // `ages` holds each line's age, in the same order (a missing one reads "刚刚").
    HomeChatterCard(const std::vector<Dashboard::Activity> &activities, const std::vector<QString> &ages,
                    std::function<void(const Dashboard::Activity &)> onOpen, std::function<void()> onCommunity,
                    QWidget *parent = nullptr);
    void setAges(const std::vector<QString> &ages);

    HomeSectionHeading *heading() const { return m_heading; }
    const std::vector<HomeChatterRow *> &rows() const { return m_rows; }
    // Null while there are activities.
    SpacedText *emptyLabel() const { return m_empty; }

private:
    HomeSectionHeading *m_heading;
    std::vector<HomeChatterRow *> m_rows;
    SpacedText *m_empty = nullptr;
};

#pragma once

#include "design/FocusRingButton.h"
#include "design/OrganicCard.h"
#include "features/community/CommunityStore.h"

#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class Avatar;
class ClampedText;
class CommunityFlowLayout;
class HoverState;
class PillButton;
class QLabel;
class QVBoxLayout;

// One hot tag: "#tag" and how many posts carry it; accent-filled while it is the filter.
class HotTagPill : public FocusRingButton
{
    Q_OBJECT

public:
    HotTagPill(const QString &tag, qint64 count, bool isOn, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tag;
    QString m_countText;
    bool m_on;
    HoverState *m_hover;
};

// "热门标签": the loaded page's hot tags as filter pills, or a line saying there are none.
class HotTagsCard : public OrganicCard
{
    Q_OBJECT

public:
    static QString emptyText() { return QStringLiteral("暂时没有话题。发动态时加上 #标签，就会出现在这里。"); }

    explicit HotTagsCard(std::function<void(const QString &tag)> pick, QWidget *parent = nullptr);

    void setTags(const std::vector<CommunityStore::HotTag> &tags, const std::optional<CommunityFilter> &active);

private:
    std::function<void(const QString &)> m_pick;
    QWidget *m_body = nullptr;
    std::vector<CommunityStore::HotTag> m_shownTags;
    std::optional<CommunityFilter> m_shownActive;
    bool m_drawn = false;
};

// "学习小组": a fixed entry that narrows the feed to study-group posts and back.
class StudyGroupCard : public OrganicCard
{
    Q_OBJECT

public:
    static QString keyword() { return QStringLiteral("学习小组"); }

    explicit StudyGroupCard(std::function<void()> action, QWidget *parent = nullptr);

    void setActive(bool active);
    QAbstractButton *button() const { return m_button; }

private:
    QAbstractButton *m_button;
};

// One suggested person and the follow button.
class PersonRow : public QWidget
{
    Q_OBJECT

public:
    PersonRow(const CommunityPerson &person, bool isPending, std::function<void()> toggle, QWidget *parent = nullptr);

    // "<programme> · <year>", leaving out what is absent or empty; "Orvane 社区" for neither.
    static QString programme(const CommunityPerson &person);
    PillButton *followButton() const { return m_follow; }
    // Shows `person` (the same one, its follow state or details changed) in place, so the row
    // and its button keep the pointer's hover and the keyboard focus.
    void setPerson(const CommunityPerson &person, bool isPending);

private:
    Avatar *m_avatar;
    ClampedText *m_name;
    ClampedText *m_programme;
    PillButton *m_follow;
};

// "发现同学": the people suggestions, loading, failed with a retry, none, or one row each.
class DiscoverPeopleCard : public OrganicCard
{
    Q_OBJECT

public:
    DiscoverPeopleCard(std::function<void()> retry, std::function<void(const CommunityPerson &)> toggle,
                       QWidget *parent = nullptr);

    void setState(const Loadable<std::vector<CommunityPerson>> &state, const QSet<QString> &pending);

private:
    std::function<void()> m_retry;
    std::function<void(const CommunityPerson &)> m_toggle;
    QWidget *m_body = nullptr;
    // The people the rows of m_body show, in order; empty when it shows something else.
    std::vector<CommunityPerson> m_shownPeople;
    std::vector<PersonRow *> m_rows;
};

// The three cards beside the feed, drawn from a store and acting on it: a hot tag or the study
// group sets or clears the filter, a person's button follows or unfollows, the retry reloads the
// suggestions. A host whose follows and retries must outlive it hands them in as hooks.
class CommunityRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 296;

    struct Hooks
    {
        // Follows or unfollows; the store's own toggleFollow when none is given.
        std::function<void(const CommunityPerson &)> follow;
        // Loads the suggestions again; the store's own loadPeople when none is given.
        std::function<void()> retry;
    };

    explicit CommunityRail(CommunityStore &store, Hooks hooks = {}, QWidget *parent = nullptr);

    HotTagsCard *hotTags() const { return m_hotTags; }
    StudyGroupCard *studyGroup() const { return m_studyGroup; }
    DiscoverPeopleCard *people() const { return m_people; }

private:
    void render();

    CommunityStore &m_store;
    Hooks m_hooks;
    HotTagsCard *m_hotTags;
    StudyGroupCard *m_studyGroup;
    DiscoverPeopleCard *m_people;
};

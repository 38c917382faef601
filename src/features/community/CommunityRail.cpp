/*
 * Builds the community page's side rail: a fixed-width column holding a hot-tags card, a
 * study-group card and a suggested-people card, each refilled from the CommunityStore by render()
 * whenever the store signals a change. Each card's setter compares what it is given with what it
 * last showed and, where it can, leaves its widgets in place, so a poll that changes nothing keeps
 * the pointer's hover. Picking a tag or the study-group button toggles the store's filter,
 * clearing it when that filter is already active. Retry and follow go to the owner's hooks when
 * set and to the store otherwise.
 */
#include "features/community/CommunityRail.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/HoverState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicSurface.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/text/ClampedText.h"
#include "features/community/CommunityFlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by all three cards' OrganicCard constructors, so the rail's cards keep one corner radius
// and inner padding.
constexpr qreal railRadius = 28;
constexpr qreal railPadding = 20;
// The loading and error states are made for a screen; inside a card they stand 20 points lower.
constexpr int stateTrim = 20;

QLabel *cardTitle(const QString &text, const QColor &color)
{
    return plainLabel(text, OrganicFont::heading(18), color);
}

QLabel *cardText(const QString &text, const QColor &color)
{
    QLabel *label = plainLabel(text, OrganicFont::body(TextSize::smallPlus), color, true);
    return label;
}

// The cards' sentences, which wrap onto a second line and more: 4 points between their lines.
SpacedText *cardSentence(const QString &text, const QColor &color)
{
    return new SpacedText(text, OrganicFont::body(TextSize::smallPlus), color, 4);
}

// Lowers the top and bottom margins by stateTrim, never below zero: a top margin of 32 becomes 12,
// one of 10 becomes 0. A state without a layout is left as it is.
void trimVertically(QWidget *state)
{
    if (QLayout *layout = state->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(std::max(0, margins.top() - stateTrim));
        margins.setBottom(std::max(0, margins.bottom() - stateTrim));
        layout->setContentsMargins(margins);
    }
}

// The study-group card's white capsule button.
class StudyGroupButton : public FocusRingButton
{
public:
    // Only the hover state changes the paint: the fill goes from 90% to full white under the
    // pointer.
    explicit StudyGroupButton(QWidget *parent = nullptr)
        : FocusRingButton(parent)
        , m_hover(new HoverState(this))
    {
        setObjectName(QStringLiteral("communityStudyGroupButton"));
        setCursor(Qt::PointingHandCursor);
        setFont(OrganicFont::fixedBody(TextSize::smallPlus, QFont::Bold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // 18 points of padding on each side of the label and 11 above and below it.
        return {metrics.horizontalAdvance(text()) + 36, metrics.height() + 22};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, m_hover->isHovering() ? 1.0f : 0.9f));
        // A corner radius of half the height turns the rectangle into a capsule with round ends.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(Organic::sage800);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        // Drawn last so the ring lies over the fill and the label.
        paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
    }

private:
    HoverState *m_hover;
};

} // namespace

// ---------------------------------------------------------------------------------------------

HotTagPill::HotTagPill(const QString &tag, qint64 count, bool isOn, QWidget *parent)
    : FocusRingButton(parent)
    , m_tag(tag)
    , m_countText(QString::number(count))
    , m_on(isOn)
    , m_hover(new HoverState(this))
{
    setObjectName(QStringLiteral("communityHotTag"));
    // The "#" prefix is part of the button text, so sizeHint and paintEvent measure it with the
    // tag.
    setText(QStringLiteral("#") + tag);
    setCursor(Qt::PointingHandCursor);
    // The tag is the author's text: plain, never markup.
    setToolTip(
        plainToolTip(QStringLiteral("#") + tag + QStringLiteral("，") + m_countText + QStringLiteral(" 条动态")));
}

// Mirrors paintEvent's layout: 12 points, the tag, a 5-point gap, the count, 12 points. A tag 40
// wide and a count 10 wide give a pill 79 wide.
QSize HotTagPill::sizeHint() const
{
    const QFontMetrics tagMetrics(OrganicFont::fixedBody(TextSize::small, QFont::Bold));
    const QFontMetrics countMetrics(OrganicFont::fixedBody(10.5, QFont::Bold));
    return {tagMetrics.horizontalAdvance(text()) + 5 + countMetrics.horizontalAdvance(m_countText) + 24,
            tagMetrics.height() + 12};
}

void HotTagPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An active pill is filled with the accent; otherwise hover picks the slightly darker of the
    // two light accent tints.
    painter.setBrush(m_on ? Organic::accent : m_hover->isHovering() ? Organic::accent200 : Organic::accent100);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QColor ink = m_on ? QColor(Qt::white) : Organic::accent800;
    const QFont tagFont = OrganicFont::fixedBody(TextSize::small, QFont::Bold);
    const int tagWidth = QFontMetrics(tagFont).horizontalAdvance(text());
    painter.setPen(ink);
    painter.setFont(tagFont);
    painter.drawText(QRect(12, 0, tagWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The count is drawn at 70% opacity, which is set back to full before the focus ring so the
    // ring is not faded.
    painter.setOpacity(0.7);
    painter.setFont(OrganicFont::fixedBody(10.5, QFont::Bold));
    painter.drawText(QRect(12 + tagWidth + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_countText);
    painter.setOpacity(1);
    paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
}

// ---------------------------------------------------------------------------------------------

HotTagsCard::HotTagsCard(std::function<void(const QString &)> pick, QWidget *parent)
    : OrganicCard(Organic::neutral100, railRadius, railPadding, Organic::shadowSm, nullptr, parent)
    , m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("communityHotTagsCard"));
    contentLayout()->setSpacing(Space::m);
    contentLayout()->addWidget(cardTitle(QStringLiteral("热门标签"), Organic::text));
    // While nothing has been drawn, the first call gets through the early return even though its
    // empty list and absent filter may match the stored ones, so the card starts with its empty
    // text.
    setTags({}, std::nullopt);
}

void HotTagsCard::setTags(const std::vector<CommunityStore::HotTag> &tags, const std::optional<CommunityFilter> &active)
{
    // A poll that brings the same tags draws nothing, so a pill under the pointer stays.
    if (m_drawn && tags == m_shownTags && active == m_shownActive)
        return;
    // From here on, a call with equal tags and an equal active filter returns at the top without
    // touching the pills.
    m_drawn = true;
    m_shownTags = tags;
    m_shownActive = active;
    // Only the body is replaced; the title added in the constructor stays, and the new body is
    // added after it below.
    discardWidget(m_body);
    if (tags.empty()) {
        SpacedText *empty = cardSentence(emptyText(), Organic::neutral600);
        empty->setObjectName(QStringLiteral("communityHotTagsEmpty"));
        m_body = empty;
    } else {
        m_body = new QWidget;
        auto *flow = new CommunityFlowLayout(7, m_body);
        for (const CommunityStore::HotTag &entry : tags) {
            // A pill is lit only by a tag filter whose text equals its tag; a keyword filter with
            // the same text lights none.
            const bool on = active && active->isTag() && active->text == entry.tag;
            auto *pill = new HotTagPill(entry.tag, entry.count, on);
            const QString tag = entry.tag;
            // The pill only reports its tag; the owner's callback decides whether that sets or
            // clears the filter.
            connect(pill, &QAbstractButton::clicked, this, [this, tag] { m_pick(tag); });
            flow->addWidget(pill);
        }
    }
    contentLayout()->addWidget(m_body);
}

// ---------------------------------------------------------------------------------------------

StudyGroupCard::StudyGroupCard(std::function<void()> action, QWidget *parent)
    : OrganicCard(Organic::accent2, railRadius, railPadding, Organic::Shadow::none(), nullptr, parent)
    , m_button(new StudyGroupButton)
{
    setObjectName(QStringLiteral("communityStudyGroupCard"));
    contentLayout()->setSpacing(Space::xsPlus);
    contentLayout()->addWidget(cardTitle(QStringLiteral("学习小组"), Qt::white));
    SpacedText *text = cardSentence(
        QStringLiteral("和同级同学约自习、一起刷实验报告。带上 #学习小组 发一条动态，或看看大家在约什么。"),
        QColor::fromRgbF(1, 1, 1, 0.92f));
    contentLayout()->addWidget(text);
    contentLayout()->addSpacing(Space::s);
    contentLayout()->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, [action] { action(); });
    // Gives the button its first label before any render, since the button starts with no text.
    setActive(false);
}

void StudyGroupCard::setActive(bool active)
{
    m_button->setText(active ? QStringLiteral("看全部动态") : QStringLiteral("看看小组"));
    // sizeHint depends on the text, so the layout must be told the size changed when the label
    // switches.
    m_button->updateGeometry();
}

// ---------------------------------------------------------------------------------------------

PersonRow::PersonRow(const CommunityPerson &person, bool isPending, std::function<void()> toggle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("communityPersonRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sPlus);
    // Colours come from the person's id, so the same person keeps the same avatar tones across
    // rebuilds.
    const auto [background, foreground] = AvatarTone::colors(person.id);
    m_avatar = new Avatar(person.initials, person.avatarUrl, background, foreground, 36, false, person.name);
    row->addWidget(m_avatar);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_name = new ClampedText(person.name, OrganicFont::body(TextSize::bodyPlus, QFont::Bold), Organic::text, 1);
    m_name->setObjectName(QStringLiteral("communityPersonName"));
    m_programme = new ClampedText(programme(person), OrganicFont::body(TextSize::caption), Organic::neutral600, 1);
    m_programme->setObjectName(QStringLiteral("communityPersonProgramme"));
    lines->addWidget(m_name);
    lines->addWidget(m_programme);
    row->addLayout(lines, 1);
    // Created without a title; setPerson, called at the end of the constructor, fills it in.
    m_follow = new PillButton(QString(), std::nullopt, PillButton::Style::Soft, PillButton::Size::Compact);
    m_follow->setObjectName(QStringLiteral("communityFollowButton"));
    connect(m_follow, &QAbstractButton::clicked, this, [toggle] { toggle(); });
    row->addWidget(m_follow);
    // Everything that depends on the person is set here, so building a row and refreshing it in
    // place share one path.
    setPerson(person, isPending);
}

void PersonRow::setPerson(const CommunityPerson &person, bool isPending)
{
    m_avatar->setInitials(person.initials);
    m_avatar->setAvatarURL(person.avatarUrl);
    m_avatar->setAccessibilityName(person.name);
    m_name->setText(person.name);
    m_programme->setText(programme(person));
    // An absent following flag counts as not followed.
    const bool followed = person.following.value_or(false);
    m_follow->setTitle(followed ? QStringLiteral("已关注") : QStringLiteral("关注"));
    m_follow->setPillStyle(followed ? PillButton::Style::Outline : PillButton::Style::Soft);
    // The name is user text, so it goes through plainToolTip; the followed case has no name in it.
    m_follow->setToolTip(followed ? QStringLiteral("取消关注") : plainToolTip(QStringLiteral("关注 ") + person.name));
    m_follow->setLoading(isPending);
}

QString PersonRow::programme(const CommunityPerson &person)
{
    QStringList parts;
    // Program then year, skipping absent or empty parts: program present and year absent gives the
    // program alone; both missing gives the fixed community label.
    for (const std::optional<QString> &part : {person.program, person.yearLabel})
        if (part && !part->isEmpty())
            parts.append(*part);
    return parts.isEmpty() ? QStringLiteral("Orvane 社区") : parts.join(QStringLiteral(" · "));
}

// ---------------------------------------------------------------------------------------------

DiscoverPeopleCard::DiscoverPeopleCard(std::function<void()> retry, std::function<void(const CommunityPerson &)> toggle,
                                       QWidget *parent)
    : OrganicCard(Organic::neutral100, railRadius, railPadding, Organic::shadowSm, nullptr, parent)
    , m_retry(std::move(retry))
    , m_toggle(std::move(toggle))
{
    setObjectName(QStringLiteral("communityPeopleCard"));
    contentLayout()->setSpacing(Space::m);
    contentLayout()->addWidget(cardTitle(QStringLiteral("发现同学"), Organic::text));
    // Starts from an idle state; with no value and no failure it falls to the final branch below
    // and shows the loading view.
    setState(Loadable<std::vector<CommunityPerson>>::idle(), {});
}

void DiscoverPeopleCard::setState(const Loadable<std::vector<CommunityPerson>> &state, const QSet<QString> &pending)
{
    const std::vector<CommunityPerson> *people = state.value();
    // The same people in the same order (a like landed, a follow changed one of them): the rows
    // stay, so the pointer resting on a button keeps its hover.
    const auto samePeople = [&] {
        // Only a non-empty list with the same ids in the same order counts: shown [a, b] and new
        // [a, b] refresh the rows in place, while [b, a] or an empty list rebuilds.
        return people && !people->empty() && people->size() == m_shownPeople.size() &&
               std::equal(people->begin(), people->end(), m_shownPeople.begin(),
                          [](const CommunityPerson &a, const CommunityPerson &b) { return a.id == b.id; });
    };
    if (samePeople()) {
        // Stored before refreshing the rows because each row's toggle reads m_shownPeople at its
        // index, so a click after this acts on the new record.
        m_shownPeople = *people;
        for (std::size_t index = 0; index < m_rows.size(); ++index)
            m_rows[index]->setPerson(m_shownPeople[index], pending.contains(m_shownPeople[index].id));
        return;
    }
    // A failure that ErrorState::kept accepts for the current body returns before anything is
    // discarded.
    if (state.isFailed() && ErrorState::kept(m_body, state.message()))
        return;
    discardWidget(m_body);
    // The rows lived inside the discarded body, so their pointers and the records they index are
    // dropped with it.
    m_shownPeople.clear();
    m_rows.clear();
    if (state.isFailed()) {
        auto *error = new ErrorState(state.message(), m_retry);
        trimVertically(error);
        m_body = error;
    } else if (people) {
        if (people->empty()) {
            m_body = cardText(QStringLiteral("暂无新的同学可推荐。"), Organic::neutral600);
        } else {
            m_body = new QWidget;
            auto *rows = new QVBoxLayout(m_body);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(Space::sPlus);
            // Filled before the rows are built, since each row's callback captures an index into
            // this vector.
            m_shownPeople = *people;
            for (std::size_t index = 0; index < m_shownPeople.size(); ++index) {
                // The row toggles the person as last shown, not as first built.
                auto *row = new PersonRow(m_shownPeople[index], pending.contains(m_shownPeople[index].id),
                                          [this, index] { m_toggle(m_shownPeople[index]); });
                m_rows.push_back(row);
                rows->addWidget(row);
            }
        }
    } else {
        auto *loading = new LoadingState(QStringLiteral("正在找同学…"));
        trimVertically(loading);
        m_body = loading;
    }
    // Each branch sets m_body, so exactly one body follows the title.
    contentLayout()->addWidget(m_body);
}

// ---------------------------------------------------------------------------------------------

CommunityRail::CommunityRail(CommunityStore &store, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_hooks(std::move(hooks))
    , m_hotTags(new HotTagsCard([this](const QString &tag) {
        // Picking the tag that is already the filter clears it; any other tag replaces the current
        // filter.
        const CommunityFilter picked = CommunityFilter::tag(tag);
        m_store.setFilter(m_store.filter() == picked ? std::nullopt : std::optional(picked));
    }))
    , m_studyGroup(new StudyGroupCard([this] {
        // The same toggle for the study group's keyword: a second press returns to the whole feed,
        // matching the button's label switch in render().
        const CommunityFilter group = CommunityFilter::keyword(StudyGroupCard::keyword());
        m_store.setFilter(m_store.filter() == group ? std::nullopt : std::optional(group));
    }))
    , m_people(new DiscoverPeopleCard(
          [this] {
              // An owner's hook takes precedence; without one the rail asks the store directly.
              if (m_hooks.retry)
                  m_hooks.retry();
              else
                  m_store.loadPeople();
          },
          [this](const CommunityPerson &person) {
              if (m_hooks.follow)
                  m_hooks.follow(person);
              else
                  m_store.toggleFollow(person);
          }))
{
    setObjectName(QStringLiteral("communityRail"));
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    // The 56-point bottom margin leaves room below the last card when the column scrolls to its
    // end.
    column->setContentsMargins(0, Space::xxs, 0, 56);
    column->setSpacing(Space::l);
    column->addWidget(m_hotTags);
    column->addWidget(m_studyGroup);
    column->addWidget(m_people);
    // The stretch keeps the cards packed at the top instead of spreading them over the column's
    // height.
    column->addStretch(1);
    // Every store change redraws all three cards; their own comparisons keep unchanged ones
    // untouched.
    connect(&m_store, &CommunityStore::changed, this, &CommunityRail::render);
    render();
}

void CommunityRail::render()
{
    m_hotTags->setTags(m_store.hotTags(), m_store.filter());
    // The study-group button reads as active only while the filter is exactly its keyword.
    m_studyGroup->setActive(m_store.filter() == CommunityFilter::keyword(StudyGroupCard::keyword()));
    m_people->setState(m_store.people(), m_store.followPending());
}

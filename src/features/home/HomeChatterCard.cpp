/*
 * Builds the home screen's community card: a heading, a KeyedColumn of activity rows and an
 * empty-state line. setActivities pairs each activity with its age and keys the rows by activity
 * id. A kept row gets setActivity, which resets only the avatar parts whose inputs changed but
 * always resets its line and accessible name. A hover fade tints each row's background, and the
 * card's open callback receives the row's current activity.
 */
#include "features/home/HomeChatterCard.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/HoverState.h"
#include "design/KeyedColumn.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/text/ClampedText.h"
#include "features/home/HomeSectionHeading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

QString chatterAge(const std::vector<QString> &ages, std::size_t index)
{
    return index < ages.size() ? ages[index] : QStringLiteral("刚刚");
}

std::pair<QColor, QColor> chatterColors(const Dashboard::Activity &activity)
{
    // An author that is present counts, even when empty: its colours come from that text.
    return AvatarTone::colors(activity.author ? *activity.author : activity.initials);
}

// One row's data: what a kept row compares to decide whether it changed.
struct ChatterLine
{
    Dashboard::Activity activity;
    QString age;

    friend bool operator==(const ChatterLine &a, const ChatterLine &b)
    {
        const Dashboard::Activity &x = a.activity;
        const Dashboard::Activity &y = b.activity;
        // Two lines are equal only when the age and all seven listed activity fields match, so a
        // change in any of them reaches the row's update.
        return a.age == b.age && x.id == y.id && x.postId == y.postId && x.author == y.author &&
               x.initials == y.initials && x.avatarUrl == y.avatarUrl && x.text == y.text && x.createdAt == y.createdAt;
    }
};

} // namespace

HomeChatterRow::HomeChatterRow(const Dashboard::Activity &activity, const QString &age, QWidget *parent)
    : CardButton(Qt::transparent, 20, QMargins(10, 10, 10, 10), Organic::Shadow::none(), parent)
    , m_activity(activity)
    , m_hover(new HoverState(this, 200))
{
    const auto [background, foreground] = chatterColors(activity);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    m_avatar = new Avatar(activity.initials, activity.avatarUrl, background, foreground, 32, false, activity.author);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_line = new ClampedText(text(activity), OrganicFont::body(13, QFont::DemiBold), Organic::text, 3, 3);
    texts->addWidget(m_line);
    m_age = plainLabel(age, OrganicFont::body(11), Organic::neutral600);
    texts->addWidget(m_age);
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);
    setAccessibleName(text(activity));
    // The fade's progress sets the accent100 fill's alpha, from transparent at 0 to full at 1.
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, [this](qreal progress) {
        QColor fill = Organic::accent100;
        fill.setAlphaF(float(progress));
        setBackground(fill);
    });
}

void HomeChatterRow::setActivity(const Dashboard::Activity &activity, const QString &age)
{
    // std::exchange stores the new activity and keeps the old one to compare against.
    const Dashboard::Activity before = std::exchange(m_activity, activity);
    if (before.initials != activity.initials)
        m_avatar->setInitials(activity.initials);
    if (before.avatarUrl != activity.avatarUrl)
        m_avatar->setAvatarURL(activity.avatarUrl);
    // The colours derive from the author when present, else from the initials, so a change in
    // either recomputes them.
    if (before.author != activity.author || before.initials != activity.initials) {
        const auto [background, foreground] = chatterColors(activity);
        m_avatar->setColors(background, foreground);
        m_avatar->setAccessibilityName(activity.author);
    }
    m_line->setText(text(activity));
    setAccessibleName(text(activity));
    if (m_age->text() != age)
        m_age->setText(age);
}

QString HomeChatterRow::text(const Dashboard::Activity &activity)
{
    // An author "A" with text "hi" gives "A · hi"; an absent or empty author gives "hi".
    if (activity.author && !activity.author->isEmpty())
        return *activity.author + QStringLiteral(" · ") + activity.text;
    return activity.text;
}

bool HomeChatterRow::isHovering() const
{
    return m_hover->isHovering();
}

HomeChatterCard::HomeChatterCard(const std::vector<Dashboard::Activity> &activities, const std::vector<QString> &ages,
                                 std::function<void(const Dashboard::Activity &)> onOpen,
                                 std::function<void()> onCommunity, QWidget *parent)
    : OrganicCard(Organic::neutral100, 30, 20, Organic::shadowSm, nullptr, parent)
    , m_onOpen(std::move(onOpen))
{
    m_heading =
        new HomeSectionHeading(QStringLiteral("同学们在聊"), 19, QStringLiteral("社区 →"), std::move(onCommunity));
    contentLayout()->addWidget(m_heading);
    contentLayout()->addSpacing(12);
    m_rows = new KeyedColumn(0);
    contentLayout()->addWidget(m_rows);
    m_empty = new SpacedText(QStringLiteral("还没有同学发动态，去打个招呼吧。"), OrganicFont::body(13),
                             Organic::neutral600, emptyLineSpacing);
    // Padded 10 at the sides, 4 above and 6 below.
    m_emptyBox = new QWidget;
    auto *padded = new QHBoxLayout(m_emptyBox);
    padded->setContentsMargins(10, 4, 10, 6);
    padded->addWidget(m_empty);
    contentLayout()->addWidget(m_emptyBox);
    // Goes through setActivities, so the first rows and the empty state follow the same path as
    // every reload.
    setActivities(activities, ages);
}

void HomeChatterCard::setActivities(const std::vector<Dashboard::Activity> &activities,
                                    const std::vector<QString> &ages)
{
    std::vector<ChatterLine> lines;
    lines.reserve(activities.size());
    // Each activity takes the age at its own index.
    for (std::size_t i = 0; i < activities.size(); ++i)
        lines.push_back(ChatterLine{activities[i], chatterAge(ages, i)});
    m_rows->setRows(
        lines, [](const ChatterLine &line) { return line.activity.id; },
        [this](const ChatterLine &line) {
            auto *row = new HomeChatterRow(line.activity, line.age);
            // The row's activity as it is at the click, not as it was when the row was made.
            connect(row, &CardButton::clicked, this, [this, row] { m_onOpen(row->activity()); });
            return row;
        },
        [](HomeChatterRow *row, const ChatterLine &line) { row->setActivity(line.activity, line.age); });
    // Exactly one of the rows and the empty box is visible, and emptyLabel reads that state.
    m_rows->setVisible(!activities.empty());
    m_emptyBox->setVisible(activities.empty());
}

std::vector<HomeChatterRow *> HomeChatterCard::rows() const
{
    const QList<HomeChatterRow *> rows = m_rows->rowsAs<HomeChatterRow>();
    return {rows.begin(), rows.end()};
}

SpacedText *HomeChatterCard::emptyLabel() const
{
    // isHidden reflects the explicit hide from setActivities, so the label is null while there are
    // activities even before the card itself is shown.
    return m_emptyBox->isHidden() ? nullptr : m_empty;
}

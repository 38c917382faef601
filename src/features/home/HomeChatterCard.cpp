#include "features/home/HomeChatterCard.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/HoverState.h"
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

namespace {

QString chatterAge(const std::vector<QString> &ages, std::size_t index)
{
    return index < ages.size() ? ages[index] : QStringLiteral("刚刚");
}

} // namespace

HomeChatterRow::HomeChatterRow(const Dashboard::Activity &activity, const QString &age, QWidget *parent)
    : CardButton(Qt::transparent, 20, QMargins(10, 10, 10, 10), Organic::Shadow::none(), parent)
    , m_activity(activity)
    , m_hover(new HoverState(this, 200))
{
    // An author that is present counts, even when empty: its colours come from that text.
    const auto [background, foreground] = AvatarTone::colors(activity.author ? *activity.author : activity.initials);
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
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, [this](qreal progress) {
        QColor fill = Organic::accent100;
        fill.setAlphaF(float(progress));
        setBackground(fill);
    });
}

void HomeChatterRow::setAge(const QString &age)
{
    if (m_age->text() != age)
        m_age->setText(age);
}

QString HomeChatterRow::text(const Dashboard::Activity &activity)
{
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
{
    m_heading =
        new HomeSectionHeading(QStringLiteral("同学们在聊"), 19, QStringLiteral("社区 →"), std::move(onCommunity));
    contentLayout()->addWidget(m_heading);
    contentLayout()->addSpacing(12);
    if (activities.empty()) {
        m_empty = new SpacedText(QStringLiteral("还没有同学发动态，去打个招呼吧。"), OrganicFont::body(13),
                                 Organic::neutral600, emptyLineSpacing);
        // Padded 10 at the sides, 4 above and 6 below.
        auto *padded = new QHBoxLayout;
        padded->setContentsMargins(10, 4, 10, 6);
        padded->addWidget(m_empty);
        contentLayout()->addLayout(padded);
        return;
    }
    for (std::size_t i = 0; i < activities.size(); ++i) {
        const Dashboard::Activity &activity = activities[i];
        auto *row = new HomeChatterRow(activity, chatterAge(ages, i));
        connect(row, &CardButton::clicked, this, [onOpen, activity] { onOpen(activity); });
        contentLayout()->addWidget(row);
        m_rows.push_back(row);
    }
}

void HomeChatterCard::setAges(const std::vector<QString> &ages)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setAge(chatterAge(ages, i));
}

#include "features/messages/DMPersonProfileSheet.h"

#include "app/ShellStore.h"
#include "design/Discard.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/SurfaceWidget.h"
#include "design/Tag.h"
#include "features/messages/DMAvatar.h"
#include "features/messages/MessagesAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString profileKind = QStringLiteral("profile");

} // namespace

DMPersonProfileSheet::DMPersonProfileSheet(CommunityPerson person, ShellStore &shell, QWidget *parent)
    : SheetFrame(QStringLiteral("同学主页"), parent)
    , m_person(std::move(person))
    , m_shell(shell)
{
    setObjectName(QStringLiteral("dmProfileSheet"));
    setSizes({minimumWidth, minimumHeight}, {idealWidth, idealHeight});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, Space::xl, 28, Space::xl);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->addWidget(new Eyebrow(QStringLiteral("同学主页"), Organic::neutral700));
    header->addStretch(1);
    auto *close = new RoundIconButton(QStringLiteral("xmark"), Organic::neutral200, Organic::neutral700, 30,
                                      Organic::Shadow::none(), QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("dmProfileClose"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QAbstractButton::clicked, this, &SheetFrame::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(Space::lPlus);

    m_identity = new QHBoxLayout;
    m_identity->setSpacing(Space::l);
    auto *names = new QVBoxLayout;
    names->setSpacing(Space::xs);
    m_name = plainLabel(QString(), OrganicFont::heading(TextSize::sectionTitle), Organic::text, true);
    m_name->setObjectName(QStringLiteral("dmProfileName"));
    names->addWidget(m_name);
    m_programme = plainLabel(QString(), OrganicFont::body(TextSize::body, QFont::DemiBold), Organic::sage700, true);
    m_programme->setObjectName(QStringLiteral("dmProfileProgramme"));
    names->addWidget(m_programme);
    m_identity->addLayout(names, 1);
    column->addLayout(m_identity);
    column->addSpacing(Space::lPlus);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_content);
    column->addStretch(1);

    renderIdentity();
    renderContent();
}

bool DMPersonProfileSheet::isFollowing() const
{
    if (m_following)
        return *m_following;
    if (const DMProfile *profile = m_state.value(); profile && profile->following)
        return *profile->following;
    return m_person.following.value_or(false);
}

void DMPersonProfileSheet::showEvent(QShowEvent *event)
{
    SheetFrame::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    load();
}

CommunityPerson DMPersonProfileSheet::shownPerson() const
{
    const DMProfile *profile = m_state.value();
    if (!profile)
        return m_person;
    return {profile->id,        profile->name,      profile->initials, profile->program,
            profile->yearLabel, profile->avatarUrl, profile->following};
}

void DMPersonProfileSheet::renderIdentity()
{
    const CommunityPerson person = shownPerson();
    if (m_avatar)
        discardWidget(m_avatar);
    m_avatar = dmAvatar(person, false, 72, false);
    m_identity->insertWidget(0, m_avatar);
    m_avatar->show();
    m_name->setText(person.name);
    const DMProfile *profile = m_state.value();
    const QString line = profile ? profile->programmeLine() : programmeLine(m_person.program, m_person.yearLabel);
    m_programme->setText(line);
    m_programme->setVisible(!line.isEmpty());
}

void DMPersonProfileSheet::renderContent()
{
    if (m_shown)
        discardWidget(m_shown);
    m_follow = nullptr;
    if (const DMProfile *profile = m_state.value())
        m_shown = details(*profile);
    else if (m_state.isFailed())
        m_shown = new ErrorState(m_state.message(), [this] { load(); });
    else
        m_shown = new LoadingState(QStringLiteral("正在读取资料…"));
    m_content->addWidget(m_shown);
    // At once, not on the layout's next turn: what the sheet shows follows its state.
    m_shown->show();
}

QWidget *DMPersonProfileSheet::stat(std::optional<qint64> value, const QString &label, const QString &name)
{
    auto *tile = new SurfaceWidget(Organic::neutral100, 22);
    auto *stack = new QVBoxLayout(tile);
    stack->setContentsMargins(Space::l, Space::m, Space::l, Space::m);
    stack->setSpacing(Space::xxs);
    QLabel *number =
        plainLabel(value ? QString::number(*value) : QStringLiteral("—"), OrganicFont::heading(22), Organic::accent700);
    number->setObjectName(name);
    stack->addWidget(number);
    stack->addWidget(plainLabel(label, OrganicFont::body(TextSize::caption, QFont::DemiBold), Organic::neutral700));
    return tile;
}

QWidget *DMPersonProfileSheet::details(const DMProfile &profile)
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Space::l);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(Space::sPlus);
    stats->addWidget(stat(profile.followersCount, QStringLiteral("关注者"), QStringLiteral("dmProfileFollowers")), 1);
    stats->addWidget(stat(profile.followingCount, QStringLiteral("正在关注"), QStringLiteral("dmProfileFollowing")), 1);
    stack->addLayout(stats);

    const QString bio = profile.bio.value_or(QString()).trimmed();
    if (!bio.isEmpty()) {
        auto *panel = new SurfaceWidget(Organic::neutral100, 22);
        auto *inside = new QVBoxLayout(panel);
        inside->setContentsMargins(Space::l, Space::l, Space::l, Space::l);
        QLabel *text = plainLabel(bio, OrganicFont::body(TextSize::bodyPlus), Organic::neutral800, true);
        text->setObjectName(QStringLiteral("dmProfileBio"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        inside->addWidget(text);
        stack->addWidget(panel);
    } else {
        QLabel *none = plainLabel(QStringLiteral("对方还没有填写简介。"), OrganicFont::body(TextSize::smallPlus),
                                  Organic::neutral600);
        none->setObjectName(QStringLiteral("dmProfileBio"));
        stack->addWidget(none);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Space::sPlus);
    if (profile.blocked.value_or(false)) {
        actions->addWidget(new Tag(QStringLiteral("已屏蔽"), Tag::Tone::Danger));
    } else {
        m_follow = new PillButton(QString());
        m_follow->setObjectName(QStringLiteral("dmProfileFollow"));
        connect(m_follow, &QAbstractButton::clicked, this, &DMPersonProfileSheet::toggleFollow);
        actions->addWidget(m_follow);
    }
    actions->addStretch(1);
    stack->addLayout(actions);
    renderFollowButton();
    return box;
}

void DMPersonProfileSheet::renderFollowButton()
{
    if (!m_follow)
        return;
    const bool following = isFollowing();
    m_follow->setTitle(following ? QStringLiteral("已关注") : QStringLiteral("关注"));
    m_follow->setSymbol(following ? QStringLiteral("checkmark") : QStringLiteral("plus"));
    m_follow->setPillStyle(following ? PillButton::Style::Outline : PillButton::Style::Accent);
    m_follow->setToolTip(following ? QStringLiteral("取消关注") : QStringLiteral("关注后可以自由私信"));
    m_follow->setLoading(m_followBusy);
}

QCoro::Task<void> DMPersonProfileSheet::load()
{
    if (!m_state.isLoaded()) {
        m_state = Loadable<DMProfile>::loading();
        renderContent();
    }
    const QString kind = profileKind;
    std::optional<DMProfile> answer;
    QString failure;
    try {
        DMProfile profile = co_await m_requests.run(kind, &MessagesAPI::profile, m_person.id);
        answer.emplace(std::move(profile));
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (answer) {
        m_following = answer->following;
        m_state = Loadable<DMProfile>::loaded(std::move(*answer));
    } else {
        m_state = Loadable<DMProfile>::failed(failure);
    }
    renderIdentity();
    renderContent();
}

void DMPersonProfileSheet::toggleFollow()
{
    if (m_followBusy)
        return;
    const std::optional<bool> previous = m_following;
    const bool following = !isFollowing();
    m_following = following;
    m_followBusy = true;
    renderFollowButton();
    followInBackground(QPointer<DMPersonProfileSheet>(this), QPointer<ShellStore>(&m_shell), m_person.id, m_person.name,
                       following, previous);
}

QCoro::Task<void> DMPersonProfileSheet::followInBackground(QPointer<DMPersonProfileSheet> sheet,
                                                           QPointer<ShellStore> shell, QString userId, QString name,
                                                           bool following, std::optional<bool> previous)
{
    std::optional<QString> failure;
    try {
        co_await OrvaneAPI::setFollow(userId, following);
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (sheet)
        sheet->followSettled(following, !failure, previous);
    if (shell)
        shell->toasts().show(failure     ? *failure
                             : following ? QStringLiteral("已关注 ") + name
                                         : QStringLiteral("已取消关注"));
}

void DMPersonProfileSheet::followSettled(bool following, bool succeeded, std::optional<bool> previous)
{
    m_followBusy = false;
    if (!succeeded) {
        m_following = previous;
        renderFollowButton();
        return;
    }
    if (DMProfile *profile = m_state.value()) {
        profile->following = following;
        if (profile->followersCount)
            profile->followersCount = std::max<qint64>(0, *profile->followersCount + (following ? 1 : -1));
        renderContent();
    } else {
        renderFollowButton();
    }
}

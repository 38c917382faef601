/*
 * Builds the classmate profile sheet and keeps it in step with a DMPersonProfileStore. The store
 * starts from the given person and loads the full profile on first show. Each `changed` signal
 * runs render: the identity and content are rebuilt only when a key from the load state and a few
 * profile fields changes, while the follow button is updated every time. The content is a loading
 * line, an error with a retry, or the details: two stat tiles, the biography, and either a blocked
 * tag or the follow button. Following runs in a static coroutine that holds the store, so it can
 * end after the sheet closes.
 */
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
#include "design/text/ClampedText.h"
#include "design/text/SelectableText.h"
#include "features/messages/DMAvatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The biography as the sheet shows it: plain text, 4 points between its lines.
void profileBiography(QTextDocument &document, const QString &bio)
{
    document.setDefaultFont(OrganicFont::body(TextSize::bodyPlus));
    QTextCharFormat text;
    text.setForeground(Organic::neutral800);
    QTextBlockFormat lines;
    // LineDistanceHeight adds the given height between lines rather than setting it.
    lines.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(&document);
    // The block format is set before inserting, so the inserted text takes it.
    cursor.setBlockFormat(lines);
    cursor.insertText(bio, text);
}

} // namespace

DMPersonProfileSheet::DMPersonProfileSheet(CommunityPerson person, ShellStore &shell, QWidget *parent)
    : SheetFrame(QStringLiteral("同学主页"), parent)
    , m_shell(shell)
    , m_store(std::move(person))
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
    m_name = new ClampedText(QString(), OrganicFont::heading(TextSize::sectionTitle), Organic::text, 2);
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

    connect(m_store.get(), &DMPersonProfileStore::changed, this, &DMPersonProfileSheet::render);
    // The first render comes before any load: the given person's name with a loading line.
    render();
}

DMPersonProfileSheet::~DMPersonProfileSheet()
{
    // The load goes with the sheet; a follow under way keeps the store for its own end.
    m_store->disconnect(this);
    m_store->cancelLoad();
}

void DMPersonProfileSheet::showEvent(QShowEvent *event)
{
    SheetFrame::showEvent(event);
    // The profile loads on first show only; after that, only the error's retry loads again.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_store->load();
}

void DMPersonProfileSheet::render()
{
    // The profile drawn again only when it changed: a selection in the biography survives the
    // follow button's changes.
    const Loadable<DMProfile> &state = m_store->state();
    // For example, a loaded profile with 12 followers gives "10" + "" + "12" + name + id, and a
    // missing count stands as -1. A change to only the bio, following count or blocked flag does
    // not redraw.
    QString shown = QString::number(int(state.isLoaded())) + QString::number(int(state.isFailed())) + state.message();
    if (const DMProfile *profile = state.value())
        shown += QString::number(profile->followersCount.value_or(-1)) + profile->name + profile->id;
    if (shown != m_shownState) {
        m_shownState = shown;
        renderIdentity();
        renderContent();
    }
    // The follow button is updated on every render, since following and its busy state change
    // without redrawing the profile.
    renderFollowButton();
}

void DMPersonProfileSheet::renderIdentity()
{
    const CommunityPerson person = m_store->shownPerson();
    if (m_avatar)
        discardWidget(m_avatar);
    // The avatar is rebuilt on each identity render and inserted at index 0, ahead of the names.
    m_avatar = dmAvatar(person, false, 72, false);
    m_identity->insertWidget(0, m_avatar);
    m_avatar->show();
    m_name->setText(person.name);
    const DMProfile *profile = m_store->state().value();
    const CommunityPerson &given = m_store->person();
    // Until the profile loads, the line comes from the given person's program and year label.
    const QString line = profile ? profile->programmeLine() : programmeLine(given.program, given.yearLabel);
    m_programme->setText(line);
    m_programme->setVisible(!line.isEmpty());
}

void DMPersonProfileSheet::renderContent()
{
    if (m_shown)
        discardWidget(m_shown);
    // Cleared because the old button goes with the discarded content; details sets it again unless
    // the person is blocked.
    m_follow = nullptr;
    const Loadable<DMProfile> &state = m_store->state();
    if (const DMProfile *profile = state.value())
        m_shown = details(*profile);
    else if (state.isFailed())
        m_shown = new ErrorState(state.message(), [this] { m_store->load(); });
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

    // A bio of only blanks counts as none; both branches name their widget dmProfileBio.
    const QString bio = profile.bio.value_or(QString()).trimmed();
    if (!bio.isEmpty()) {
        auto *panel = new SurfaceWidget(Organic::neutral100, 22);
        auto *inside = new QVBoxLayout(panel);
        inside->setContentsMargins(Space::l, Space::l, Space::l, Space::l);
        QTextDocument written;
        profileBiography(written, bio);
        auto *text = new SelectableText(written);
        text->setObjectName(QStringLiteral("dmProfileBio"));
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
    // A blocked person gets a tag instead of the button, so m_follow stays null and
    // renderFollowButton returns at once.
    if (profile.blocked.value_or(false)) {
        actions->addWidget(new Tag(QStringLiteral("已屏蔽"), Tag::Tone::Danger));
    } else {
        m_follow = new PillButton(QString());
        m_follow->setObjectName(QStringLiteral("dmProfileFollow"));
        connect(m_follow, &QAbstractButton::clicked, this,
                [this] { followInBackground(m_store.keep(), QPointer<ShellStore>(&m_shell)); });
        actions->addWidget(m_follow);
    }
    actions->addStretch(1);
    stack->addLayout(actions);
    // Sets the new button's title, symbol and style as soon as it exists.
    renderFollowButton();
    return box;
}

void DMPersonProfileSheet::renderFollowButton()
{
    if (!m_follow)
        return;
    const bool following = m_store->isFollowing();
    m_follow->setTitle(following ? QStringLiteral("已关注") : QStringLiteral("关注"));
    m_follow->setSymbol(following ? QStringLiteral("checkmark") : QStringLiteral("plus"));
    m_follow->setPillStyle(following ? PillButton::Style::Outline : PillButton::Style::Accent);
    m_follow->setToolTip(following ? QStringLiteral("取消关注") : QStringLiteral("关注后可以自由私信"));
    // The button spins while the store reports a follow change in progress.
    m_follow->setLoading(m_store->isFollowBusy());
}

QCoro::Task<void> DMPersonProfileSheet::followInBackground(Outliving<DMPersonProfileStore>::Keep store,
                                                           QPointer<ShellStore> shell)
{
    // The shell pointer reaches toggleFollow as it is, and it may be null by then.
    co_await store->toggleFollow(shell);
}

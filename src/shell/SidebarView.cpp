/*
 * Draws the signed-in sidebar: the brand, a user card that opens the profile editor sheet, one
 * pill per destination, and a footer with the sync button, notifications, connection settings,
 * help and sign-out. Pills, footer rows and the sync button are custom-painted buttons; each holds
 * its own state and repaints only when a setter changes it. SidebarView reads the session's user
 * and the shell store's destination, badges, unread count and syncing flag. It redraws through
 * showUser and showShell whenever the matching signals fire, and sends clicks to the shell store
 * or the session.
 */
#include "shell/SidebarView.h"

#include "app/LeaveGuard.h"
#include "app/ShellStore.h"
#include "design/ActivitySpinner.h"
#include "design/Avatar.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"
#include "network/APIConfig.h"
#include "network/Session.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Draws a 20-high capsule, vertically centred and right-aligned in `area`. Its width is the text's
// advance plus 6 on each side, never under 20: text advancing 14 gives 26, while a single narrow
// digit gets 20 and, with radius 10, becomes a circle.
void drawBadge(QPainter &painter, const QRectF &area, const QString &text, const QColor &fill, const QColor &ink)
{
    const QFont font = OrganicFont::fixedBody(10.5, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal width = std::max<qreal>(20, metrics.horizontalAdvance(text) + 12);
    const QRectF capsule(area.right() - width, area.center().y() - 10, width, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, 10, 10);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

// Uses the same width rule and font as drawBadge, so callers can reserve the badge's room before
// drawing the title. Empty text reserves nothing.
qreal badgeWidth(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return std::max<qreal>(20, QFontMetricsF(OrganicFont::fixedBody(10.5, QFont::Bold)).horizontalAdvance(text) + 12);
}

// The sync button: a full-width accent capsule that turns into a spinner while a sync runs.
class SyncButton : public QAbstractButton
{
public:
    // The spinner is a child widget that paintEvent moves onto the icon slot; it is visible only
    // while syncing.
    explicit SyncButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("同步 Moodle"));
        setText(QStringLiteral("同步 Moodle"));
        m_spinner = new ActivitySpinner(14, Qt::white, this);
        m_spinner->hide();
    }
    void setSyncing(bool syncing)
    {
        // Every badge refresh asks again: only a change repaints.
        if (syncing == m_syncing)
            return;
        m_syncing = syncing;
        // While disabled the button emits no clicks, so a running sync cannot be started again
        // from here.
        setEnabled(!syncing);
        setText(syncing ? QStringLiteral("正在同步") : QStringLiteral("同步 Moodle"));
        m_spinner->setVisible(syncing);
        update();
    }
    // The height is 13 above and below a 20-high line, plus the 8 pixels (2 at top, 6 at bottom)
    // that paintEvent trims around the shadowed capsule.
    QSize sizeHint() const override { return {220, 13 * 2 + 20 + 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).adjusted(0, 2, 0, -6);
        OrganicShadow::paint(painter, capsule, capsule.height() / 2, Organic::shadowSm);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::accent);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const QFont font = OrganicFont::body(13.5, QFont::Bold);
        // Icon (16), gap (8) and text are centred as one group: with text 100 wide the group is
        // 124, so it starts 62 left of the capsule's centre.
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const qreal total = 16 + 8 + textWidth;
        const qreal left = capsule.center().x() - total / 2;
        const QRectF icon(left, capsule.center().y() - 8, 16, 16);
        // While syncing, the spinner takes the icon's place and draws itself, so only its position
        // is set here.
        if (m_syncing)
            m_spinner->move(icon.topLeft().toPoint());
        else
            painter.drawPixmap(icon.toRect(), OrganicIcon::pixmap(QStringLiteral("arrow.triangle.2.circlepath"), 16,
                                                                  Qt::white, devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left + 24, capsule.top(), textWidth + 2, capsule.height()), Qt::AlignVCenter, text());
    }

private:
    bool m_syncing = false;
    ActivitySpinner *m_spinner;
};

} // namespace

SidebarPill::SidebarPill(AppDestination item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_hover(new HoverState(this))
{
    setText(Destinations::title(item));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// Zero and negative counts show no badge. Counts of 100 or more read 99+, so the badge is at most
// three characters.
QString SidebarPill::badgeText(int badge)
{
    if (badge < 1)
        return {};
    return badge < 100 ? QString::number(badge) : QStringLiteral("99+");
}

void SidebarPill::setOn(bool on)
{
    // showShell sets every pill on each store signal; only an actual change repaints.
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void SidebarPill::setBadge(int badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QSize SidebarPill::sizeHint() const
{
    // 42 high: 11 above and below a 20-high line. 222 wide is the 258-wide sidebar minus its 18
    // margins on each side.
    return {222, 11 * 2 + 20};
}

void SidebarPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // The selected pill is filled with the accent and a hovered one with the light accent. The
    // radius is half the height, so the ends are round.
    if (m_on || m_hover->isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_on ? Organic::accent : Organic::accent100);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QRectF content = box.adjusted(15, 0, -15, 0);
    const QColor iconColor = m_on ? QColor(Qt::white) : Organic::neutral600;
    const QRectF icon(content.left() + 1, content.center().y() - 9, 18, 18);
    painter.drawPixmap(icon.toRect(),
                       OrganicIcon::pixmap(Destinations::symbolName(m_item), 18, iconColor, devicePixelRatioF()));
    const QString badge = badgeText(m_badge);
    painter.setFont(OrganicFont::fixedBody(13.5, m_on ? QFont::Bold : QFont::DemiBold));
    painter.setPen(m_on ? QColor(Qt::white) : Organic::neutral800);
    // The 18-wide icon starts 1 in, so the title starts 31 in, leaving a 12 gap. The title ends 6
    // before the badge's reserved width, so a long title is clipped short of the badge.
    const QRectF title(content.left() + 31, content.top(), content.width() - 31 - badgeWidth(badge) - 6,
                       content.height());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!badge.isEmpty())
        drawBadge(painter, content, badge, m_on ? QColor(Qt::white) : Organic::accent,
                  m_on ? Organic::accent800 : QColor(Qt::white));
}

FooterRow::FooterRow(const QString &symbol, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_hover(new HoverState(this))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void FooterRow::setBadge(int badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QSize FooterRow::sizeHint() const
{
    // 38 high: 10 above and below an 18-high line.
    return {222, 10 * 2 + 18};
}

void FooterRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_hover->isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::accent100);
        painter.drawRoundedRect(box, 18, 18);
    }
    const QColor ink = m_hover->isHovering() ? Organic::accent800 : Organic::neutral700;
    const QRectF content = box.adjusted(12, 0, -12, 0);
    const QRectF icon(content.left() + 1, content.center().y() - 8, 16, 16);
    painter.drawPixmap(icon.toRect(), OrganicIcon::pixmap(m_symbol, 16, ink, devicePixelRatioF()));
    // Footer badges show the plain count, uncapped, unlike the pills' 99+.
    const QString badge = m_badge >= 1 ? QString::number(m_badge) : QString();
    painter.setFont(OrganicFont::fixedBody(12.5, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(
        QRectF(content.left() + 28, content.top(), content.width() - 28 - badgeWidth(badge) - 6, content.height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!badge.isEmpty())
        drawBadge(painter, content, badge, Organic::accent, Qt::white);
}

SidebarView::SidebarView(Session &session, ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 22, 18, 18);
    column->setSpacing(18);

    // Brand.
    auto *brand = new QWidget;
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(0, 8, 0, 0);
    brandRow->setSpacing(11);
    auto *mark = new QLabel(QStringLiteral("O"));
    mark->setFixedSize(42, 42);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(OrganicFont::fixedHeading(20));
    mark->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:21px;").arg(Organic::accent.name()));
    brandRow->addWidget(mark);
    auto *brandText = new QVBoxLayout;
    brandText->setSpacing(2);
    brandText->addWidget(plainLabel(QStringLiteral("Orvane"), OrganicFont::fixedHeading(20), Organic::accent700));
    brandText->addWidget(
        plainLabel(QStringLiteral("VRQA Academic Hub"), OrganicFont::fixedBody(11), Organic::neutral600));
    brandRow->addLayout(brandText);
    brandRow->addStretch();
    column->addWidget(brand);

    // User card.
    auto *card = new QPushButton;
    card->setFlat(true);
    card->setCursor(Qt::PointingHandCursor);
    card->setToolTip(QStringLiteral("编辑个人资料"));
    card->setObjectName(QStringLiteral("userCard"));
    // The rule is scoped by object name, so the background and rounding apply to the card alone,
    // not to its labels or avatar.
    card->setStyleSheet(
        QStringLiteral("#userCard{background:%1;border-radius:24px;border:none;}").arg(Organic::accent100.name()));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 12, 14, 12);
    cardRow->setSpacing(11);
    m_avatar = new Avatar(QStringLiteral("O"), std::nullopt, Organic::sage200, Organic::sage800, 40);
    cardRow->addWidget(m_avatar);
    auto *cardText = new QVBoxLayout;
    cardText->setSpacing(1);
    m_avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    m_name = plainLabel(QString(), OrganicFont::fixedBody(13.5, QFont::Bold), Organic::text);
    m_name->setObjectName(QStringLiteral("sidebarUserName"));
    m_programme = plainLabel(QString(), OrganicFont::fixedBody(11), Organic::neutral600);
    m_programme->setObjectName(QStringLiteral("sidebarUserProgramme"));
    cardText->addWidget(m_name);
    cardText->addWidget(m_programme);
    cardRow->addLayout(cardText, 1);
    card->setMinimumHeight(64);
    // The whole card is one flat button, so a click anywhere on it opens the profile editor sheet.
    connect(card, &QPushButton::clicked, this, [this] { m_shell.showSheet(AppSheet::ProfileEditor); });
    column->addWidget(card);

    // Destinations.
    auto *pills = new QVBoxLayout;
    pills->setSpacing(3);
    // One pill per destination, in Destinations::allCases order; pill() later finds them through
    // m_pills.
    for (const auto destination : Destinations::allCases) {
        auto *pill = new SidebarPill(destination);
        connect(pill, &QAbstractButton::clicked, this, [this, destination] { m_shell.select(destination); });
        pills->addWidget(pill);
        m_pills.push_back(pill);
    }
    column->addLayout(pills);
    column->addStretch(1);

    // Footer.
    auto *footer = new QVBoxLayout;
    footer->setSpacing(4);
    auto *sync = new SyncButton(this);
    m_syncButton = sync;
    connect(sync, &QAbstractButton::clicked, this, [this] { m_shell.syncMoodle(m_session); });
    footer->addWidget(sync);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Organic::divider);
    divider->setPalette(dividerPalette);
    footer->addSpacing(10);
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(2, 0, 2, 0);
    dividerRow->addWidget(divider);
    footer->addLayout(dividerRow);
    footer->addSpacing(10);
    m_notificationsRow = new FooterRow(QStringLiteral("bell"), QStringLiteral("通知"));
    connect(m_notificationsRow, &QAbstractButton::clicked, this,
            [this] { m_shell.showSheet(AppSheet::Notifications); });
    footer->addWidget(m_notificationsRow);
    auto *settingsRow = new FooterRow(QStringLiteral("gearshape"), QStringLiteral("连接设置"));
    connect(settingsRow, &QAbstractButton::clicked, this, [this] { m_shell.showSheet(AppSheet::MoodleSettings); });
    footer->addWidget(settingsRow);
    auto *helpRow = new FooterRow(QStringLiteral("lifepreserver"), QStringLiteral("帮助与支持"));
    connect(helpRow, &QAbstractButton::clicked, this, [] {
        // The mail link opens only when the support address makes a valid strict-mode URL and
        // contains an @. Otherwise the click does nothing.
        const QUrl mail(QStringLiteral("mailto:") + APIConfig::supportAddress(), QUrl::StrictMode);
        if (mail.isValid() && APIConfig::supportAddress().contains(u'@'))
            QDesktopServices::openUrl(mail);
    });
    footer->addWidget(helpRow);
    auto *signOutRow = new FooterRow(QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("退出登录"));
    signOutRow->setObjectName(QStringLiteral("sidebarSignOut"));
    connect(signOutRow, &QAbstractButton::clicked, this, [this] {
        // Sign-out waits for LeaveGuard's confirmation. The session is held through a QPointer and
        // checked, so a session destroyed before then is not touched.
        LeaveGuard::confirmThen(window(), [session = QPointer<Session>(&m_session)] {
            if (session)
                session->signOut();
        });
    });
    footer->addWidget(signOutRow);
    column->addLayout(footer);

    // Each store signal (navigation, badges, syncing) redraws all pills and the footer; the
    // setters' change checks keep that to real changes.
    connect(&m_session, &Session::userChanged, this, &SidebarView::showUser);
    connect(&m_shell, &ShellStore::navigationChanged, this, &SidebarView::showShell);
    connect(&m_shell, &ShellStore::badgesChanged, this, &SidebarView::showShell);
    connect(&m_shell, &ShellStore::syncingChanged, this, &SidebarView::showShell);
    // Called once here so the card and pills are filled before any signal arrives.
    showUser();
    showShell();
}

SidebarPill *SidebarView::pill(AppDestination destination) const
{
    // This is a linear search; it returns null for a destination with no pill.
    for (auto *pill : m_pills) {
        if (pill->item() == destination)
            return pill;
    }
    return nullptr;
}

void SidebarView::showUser()
{
    const auto &user = m_session.user();
    // With no user, the card shows the initial O, the name Orvane, no avatar URL and no
    // accessibility name.
    m_avatar->setInitials(user ? user->initials : QStringLiteral("O"));
    m_avatar->setAvatarURL(user ? user->avatarUrl : std::nullopt);
    m_avatar->setAccessibilityName(user ? std::optional<QString>(user->name) : std::nullopt);
    m_name->setText(user ? user->name : QStringLiteral("Orvane"));
    const QString programme = user ? user->programmeLine() : QString();
    // When the programme line is empty or there is no user, VRQA Student shows instead.
    m_programme->setText(programme.isEmpty() ? QStringLiteral("VRQA Student") : programme);
}

void SidebarView::showShell()
{
    for (auto *pill : m_pills) {
        pill->setOn(m_shell.destination() == pill->item());
        pill->setBadge(m_shell.badge(pill->item()));
    }
    m_notificationsRow->setBadge(m_shell.unreadNotifications());
    // The cast holds because m_syncButton is only ever set to the SyncButton built in the
    // constructor.
    static_cast<SyncButton *>(m_syncButton)->setSyncing(m_shell.syncing());
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the background is filled here; the child widgets paint over it.
    painter.fillRect(rect(), Organic::neutral100);
}

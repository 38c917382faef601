/*
 * Shows one screen per session phase in a stacked layout, with the toast overlay kept above it.
 * The constructor connects the session's phase and notice signals and shows the current phase at
 * once. The first show then calls start(), which either bootstraps or refreshes the user. On each
 * phase change, showPhase builds the new screen, swaps it in and deletes the old one later. It
 * also starts the shell's badge refresh on entering the ready phase and stops it on leaving.
 */
#include "shell/RootView.h"

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/PlaceholderScreen.h"
#include "shell/SettingsWindow.h"
#include "shell/ToastOverlay.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Setting the phase to launching makes showPhase replace the error card with the loading screen
// before the bootstrap is awaited.
QCoro::Task<void> retryStartUp(Session *session)
{
    // Not tied to the view: the retry goes on even if the card it came from is gone.
    session->setPhase(Session::Phase::launching());
    co_await session->bootstrap();
}

} // namespace

RootView::RootView(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_screens(screens)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Organic::bg);
    setPalette(background);

    m_layout = new QStackedLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The main window shows the toast unless the student is looking at the settings window.
    m_toast = new ToastOverlay(m_shell.toasts(), this, [] { return !SettingsWindow::active(); });

    connect(&m_session, &Session::phaseChanged, this, &RootView::showPhase);
    connect(&m_session, &Session::notice, this, [this](const QString &text) { m_shell.toasts().show(text); });
    showPhase();
}

MainSplitView *RootView::splitView() const
{
    return qobject_cast<MainSplitView *>(m_screen);
}

ToastView *RootView::toast() const
{
    return m_toast->view();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void RootView::start()
{
    // Only the first show runs start-up; showing the window again later does nothing here.
    if (m_started)
        return;
    m_started = true;
    if (m_session.phase() == Session::Phase::launching())
        m_session.bootstrap();
    else if (m_session.phase() == Session::Phase::ready())
        m_session.refreshUser();
}

void RootView::showPhase()
{
    const Session::Phase phase = m_session.phase();
    const int kind = int(phase.kind);
    const bool wasReady = m_shownKind == int(Session::Phase::Kind::Ready);
    // Unavailable counts as a change even when it is already shown, because a new failure can
    // carry a new message. The next check keeps the shown card when ErrorState::kept returns true
    // for it and that message.
    const bool changed = kind != m_shownKind || phase.kind == Session::Phase::Kind::Unavailable;
    if (!changed)
        return;
    if (kind == m_shownKind && ErrorState::kept(m_screen, phase.message))
        return;
    // Leaving the ready phase stops the badge refresh that entering it started at the end of this
    // method.
    if (wasReady && phase.kind != Session::Phase::Kind::Ready)
        m_shell.stopBadgeRefresh();

    QWidget *screen = nullptr;
    switch (phase.kind) {
    case Session::Phase::Kind::Launching:
        screen = new LoadingState(QStringLiteral("正在载入 Orvane…"));
        break;
    case Session::Phase::Kind::SignedOut:
        screen = m_screens.buildPhaseScreen(AppPhase::SignIn, {m_session, m_shell});
        break;
    case Session::Phase::Kind::Onboarding:
        screen = m_screens.buildPhaseScreen(AppPhase::Onboarding, {m_session, m_shell});
        break;
    case Session::Phase::Kind::Ready:
        screen = new MainSplitView(m_session, m_shell, m_screens);
        break;
    case Session::Phase::Kind::Unavailable: {
        screen = new QWidget;
        auto *column = new QVBoxLayout(screen);
        column->setSpacing(0);
        column->addStretch();
        Session *session = &m_session;
        column->addWidget(new ErrorState(phase.message, [session] { retryStartUp(session); }), 0, Qt::AlignHCenter);
        auto *discard = new QPushButton(QStringLiteral("退出并重新登录"));
        discard->setFlat(true);
        discard->setCursor(Qt::PointingHandCursor);
        discard->setFont(OrganicFont::body(13, QFont::Bold));
        discard->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;border:none;background:transparent;}").arg(Organic::accent700.name()));
        connect(discard, &QPushButton::clicked, this, [session] { session->discardUnavailableSession(); });
        column->addSpacing(-16);
        column->addWidget(discard, 0, Qt::AlignHCenter);
        column->addStretch();
        break;
    }
    }
    // Sign-in and onboarding are null when no area registered them.
    if (!screen) // an area that is not built yet
        screen = new PlaceholderScreen(QStringLiteral("Orvane"), QStringLiteral("这里的内容正在准备中。"));
    // The new screen is added and made current before the old one is removed. The old one is
    // deleted later, because this method can run from a click inside it, such as the discard
    // button or the retry.
    QWidget *old = std::exchange(m_screen, screen);
    m_layout->addWidget(screen);
    m_layout->setCurrentWidget(screen);
    if (old) {
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_shownKind = kind;
    if (phase.kind == Session::Phase::Kind::Ready)
        m_shell.startBadgeRefresh();
    // Raising the toast after each swap keeps it above the newly added screen.
    m_toast->raise();
}

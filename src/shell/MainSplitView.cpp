#include "shell/MainSplitView.h"

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "design/Organic.h"
#include "design/sheet/SheetFrame.h"
#include "network/Session.h"
#include "shell/PlaceholderScreen.h"
#include "shell/SidebarView.h"
#include "support/AppBus.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString comingSoon = QStringLiteral("这里的内容正在准备中。");

} // namespace

MainSplitView::MainSplitView(Session &session, ShellStore &shell, const ScreenRegistry &screens, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_screens(screens)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Organic::bg);
    setPalette(background);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new SidebarView(session, shell);
    m_sidebar->setFixedWidth(sidebarWidth);
    row->addWidget(m_sidebar);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Organic::divider);
    divider->setPalette(dividerPalette);
    row->addWidget(divider);
    m_stack = new QStackedWidget;
    row->addWidget(m_stack, 1);

    // Once the student signs out, the window is on its way to the sign-in screen: no screen is
    // built any more (the shell's reset goes home, and home would load the dashboard).
    connect(&AppBus::instance(), &AppBus::signingOut, this, [this] { m_leaving = true; });
    connect(&m_shell, &ShellStore::navigationChanged, this, &MainSplitView::rebuildStack);
    connect(&m_shell, &ShellStore::sheetChanged, this, &MainSplitView::presentSheet);
    rebuildStack();
    presentSheet();
}

QWidget *MainSplitView::currentScreen() const
{
    return m_stack->currentWidget();
}

int MainSplitView::stackDepth() const
{
    return m_stack->count();
}

QDialog *MainSplitView::openSheet() const
{
    return m_sheet && m_sheet->isVisible() ? m_sheet : nullptr;
}

QWidget *MainSplitView::rootScreen()
{
    const AppDestination destination = m_shell.destination();
    if (QWidget *screen = m_screens.buildRoot(destination, {m_session, m_shell}))
        return screen;
    return new PlaceholderScreen(Destinations::title(destination), comingSoon);
}

QWidget *MainSplitView::routeScreen(std::size_t index)
{
    const DetailRoute route = m_shell.path()[index];
    if (QWidget *screen = m_screens.buildRoute(route, {m_session, m_shell}))
        return screen;
    auto back = [this, index] {
        std::vector<DetailRoute> path = m_shell.path();
        if (index < path.size())
            path.resize(index);
        m_shell.setPath(std::move(path));
    };
    return new PlaceholderScreen(DetailRoute::title(route.kind()), comingSoon, back);
}

void MainSplitView::rebuildStack()
{
    if (m_leaving || m_session.phase().kind == Session::Phase::Kind::SignedOut)
        return;
    const int destination = int(m_shell.destination());
    const std::optional<int> serial =
        m_shell.threadRequest() ? std::optional<int>(m_shell.threadRequest()->serial) : std::nullopt;
    const bool fresh = destination != m_builtDestination ||
                       (m_shell.destination() == AppDestination::Messages && serial != m_builtThreadSerial);
    if (fresh) {
        // A new destination, or a new thread request, starts on a fresh root with nothing pushed.
        while (m_stack->count() > 0) {
            QWidget *screen = m_stack->widget(m_stack->count() - 1);
            m_stack->removeWidget(screen);
            screen->deleteLater();
        }
        m_stack->addWidget(rootScreen());
        m_builtDestination = destination;
        m_builtThreadSerial = serial;
        m_builtPath.clear();
    }
    // Keep the pushed screens up to the first whose route changed (a course page replaced by
    // another course's at the same depth is built anew); pop the rest, then push what the path adds.
    const std::vector<DetailRoute> &path = m_shell.path();
    std::size_t kept = 0;
    while (kept < path.size() && kept < m_builtPath.size() && path[kept] == m_builtPath[kept])
        ++kept;
    // The top screen moved to another route of its kind at the same depth (the reader's next
    // lesson): a screen that can follow keeps its state.
    if (kept + 1 == path.size() && kept + 1 == m_builtPath.size() && path[kept].kind() == m_builtPath[kept].kind() &&
        m_screens.retarget(m_stack->widget(int(kept) + 1), path[kept])) {
        m_builtPath[kept] = path[kept];
        ++kept;
    }
    const int wanted = int(kept) + 1;
    while (m_stack->count() > wanted) {
        QWidget *screen = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(screen);
        screen->deleteLater();
    }
    m_builtPath.resize(kept);
    while (m_stack->count() < int(path.size()) + 1) {
        const std::size_t index = std::size_t(m_stack->count() - 1);
        m_builtPath.push_back(path[index]);
        m_stack->addWidget(routeScreen(index));
    }
    m_stack->setCurrentIndex(m_stack->count() - 1);
}

void MainSplitView::presentSheet()
{
    const std::optional<AppSheet> wanted = m_shell.sheet();
    if (m_sheet && wanted == m_sheetKind)
        return;
    if (m_sheet) {
        // Replaced or closed through the store: the old dialog goes without clearing anything.
        QDialog *closing = std::exchange(m_sheet, nullptr);
        closing->disconnect(this);
        closing->close();
        closing->deleteLater();
    }
    if (!wanted || m_leaving)
        return;
    const AppSheet kind = *wanted;
    const QString title = m_screens.sheetTitle(kind);
    auto *sheet = new SheetFrame(title, this);
    m_sheet = sheet;
    m_sheetKind = kind;
    if (QWidget *content = m_screens.buildSheet(kind, {m_session, m_shell})) {
        // The sheet sizes itself: the dialog takes its content's minimum and ideal sizes.
        sheet->hold(content);
    } else {
        auto *layout = new QVBoxLayout(sheet);
        sheet->resize(560, 520);
        layout->addWidget(new PlaceholderScreen(title, comingSoon));
    }
    // Closing the sheet in any way (its button, Esc, the window manager) clears it in the store;
    // the store's change then removes the dialog, after the dialog has finished its own handling.
    connect(
        m_sheet, &QDialog::finished, this, [this, kind] { m_shell.dismissSheet(kind); }, Qt::QueuedConnection);
    m_sheet->open();
}

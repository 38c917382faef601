/*
 * Keeps one phase widget at a time in m_column: each show function either refreshes the widget
 * already on show or builds a new one and hands it to place(). place() discards the old widget,
 * clears the pointers of the phases that are not on show, applies the new phase's top inset and
 * shows the widget. Content is built only on entering the Content phase, and entering it resets
 * the render key, so needsRender() answers true again.
 */
#include "design/LoadableBody.h"

#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"

#include <QVBoxLayout>

namespace {

// A column with no margins and no spacing, used for the empty view's wrapper, the default content
// holder and each rendered page.
QVBoxLayout *bareColumn(QWidget *widget)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

LoadableBody::LoadableBody(const QString &loadingText, std::function<void()> retry,
                           std::function<QWidget *()> buildContent, QWidget *parent)
    : QWidget(parent)
    , m_loadingText(loadingText)
    , m_retry(std::move(retry))
    , m_buildContent(std::move(buildContent))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // After construction m_current is never null.
    showLoading();
}

void LoadableBody::setEmpty(const QString &title, const QString &detail, std::function<QWidget *()> below)
{
    m_emptyTitle = title;
    m_emptyDetail = detail;
    m_emptyBelow = std::move(below);
}

void LoadableBody::setTopInset(Phase phase, int top)
{
    m_topInsets[std::size_t(phase)] = top;
    // Only the phase on show takes the new margin at once; other phases take theirs in place().
    if (phase == m_phase)
        m_column->setContentsMargins(0, top, 0, 0);
}

void LoadableBody::showLoading()
{
    // The null check covers the starting state, whose phase is already Loading but has no widget
    // yet.
    if (m_phase == Phase::Loading && m_loading)
        return;
    m_loading = new LoadingState(m_loadingText);
    place(Phase::Loading, m_loading);
}

void LoadableBody::showFailed(const QString &message)
{
    // A later failure only swaps the message and keeps the same ErrorState with its retry button.
    if (m_phase == Phase::Failed) {
        m_error->setMessage(message);
        return;
    }
    m_error = new ErrorState(message, m_retry);
    place(Phase::Failed, m_error);
}

void LoadableBody::showEmpty()
{
    // The empty view on show takes the texts set since (another filter, a cleared search); it is
    // built anew only when a way onward comes or goes, so a button under it keeps its focus.
    if (m_phase == Phase::Empty && m_emptyHasBelow == bool(m_emptyBelow)) {
        m_empty->setTitle(m_emptyTitle);
        m_empty->setDetail(m_emptyDetail);
        return;
    }
    m_empty = new EmptyState(m_emptyTitle, m_emptyDetail);
    m_emptyHasBelow = bool(m_emptyBelow);
    QWidget *widget = m_empty;
    if (m_emptyBelow) {
        widget = new QWidget;
        QVBoxLayout *column = bareColumn(widget);
        column->addWidget(m_empty);
        // m_emptyBelow is called on each rebuild, so each new empty view gets a fresh widget
        // below.
        column->addWidget(m_emptyBelow());
    }
    place(Phase::Empty, widget);
}

QWidget *LoadableBody::showContent()
{
    if (m_phase != Phase::Content) {
        m_renderedKey.reset();
        QWidget *content = nullptr;
        if (m_buildContent) {
            content = m_buildContent();
        } else {
            content = new QWidget;
            // The default holder only needs a layout, which renderContent() fills.
            bareColumn(content);
        }
        place(Phase::Content, content);
    }
    return m_current;
}

void LoadableBody::renderContent(const std::function<void(QVBoxLayout *)> &fill)
{
    // Only for the default holder: content built by a factory is the screen's to update.
    Q_ASSERT(!m_buildContent);
    QLayout *holder = showContent()->layout();
    clearLayout(holder);
    // Filled before it is placed and shown: a widget added to one on show would appear only from
    // the event loop.
    auto *page = new QWidget;
    fill(bareColumn(page));
    holder->addWidget(page);
    page->show();
}

void LoadableBody::place(Phase phase, QWidget *widget)
{
    discardWidget(m_current);
    if (phase != Phase::Loading)
        m_loading = nullptr;
    if (phase != Phase::Failed)
        m_error = nullptr;
    if (phase != Phase::Empty)
        m_empty = nullptr;
    m_phase = phase;
    m_current = widget;
    // The inset set for this phase, zero unless setTopInset() gave one.
    m_column->setContentsMargins(0, m_topInsets[std::size_t(phase)], 0, 0);
    m_column->addWidget(widget);
    widget->show();
}

#pragma once

#include "support/Loadable.h"

#include <QWidget>

#include <any>
#include <array>
#include <functional>

class EmptyState;
class ErrorState;
class LoadingState;
class QVBoxLayout;

// The part of a screen that follows one Loadable: a spinner with the screen's label while it
// loads, the failure's text with a "重试" button, the screen's empty state, or its content; one
// of them at a time.
//
// The content comes on show when the value does and is kept for as long as it stays: a reload
// that ends loaded again leaves the same widgets in place, and needsRender() tells the screen
// whether what it draws into them has changed. It is the screen's own widget (built by its
// factory, updated in place by the screen) or, without a factory, a holder the screen draws
// whole with renderContent(). Any other phase deletes it. A phase widget that goes is out of the
// tree at once and deleted from the event loop (the retry click may be what asked for the
// change); the one that comes is shown at once, so what the store published is on show as soon
// as the screen's render returns.
class LoadableBody : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { Loading, Failed, Empty, Content };

    // Starts out loading. A null `retry` leaves the failure without a button.
    LoadableBody(const QString &loadingText, std::function<void()> retry, std::function<QWidget *()> buildContent = {},
                 QWidget *parent = nullptr);

    // What the empty phase shows: an EmptyState with these texts and, when `below` is given, the
    // widget it builds under them (the screen's way onward). An empty view on show takes new
    // texts at the next show(); its widget below is built anew when one comes or goes.
    void setEmpty(const QString &title, const QString &detail, std::function<QWidget *()> below = {});
    // Room above a phase's widget; none unless set. The content usually brings its own.
    void setTopInset(Phase phase, int top);

    using QWidget::show;
    // The phase of `state`: idle and loading show the spinner, a failure its message, a loaded
    // value the empty state when `isEmpty` says so and the content otherwise. Returns the value
    // while the content is on show, null in every other phase.
    template<class T, class IsEmpty> const T *show(const Loadable<T> &state, IsEmpty &&isEmpty)
    {
        if (state.isFailed()) {
            showFailed(state.message());
            return nullptr;
        }
        const T *value = state.value();
        if (!value) {
            showLoading();
            return nullptr;
        }
        if (isEmpty(*value)) {
            showEmpty();
            return nullptr;
        }
        showContent();
        return value;
    }
    template<class T> const T *show(const Loadable<T> &state)
    {
        return show(state, [](const T &) { return false; });
    }

    void showLoading();
    void showFailed(const QString &message);
    void showEmpty();
    // The content, built now unless it is on show already.
    QWidget *showContent();
    // Without a factory: draws the content whole anew. `fill` gets the empty column (no margins,
    // no spacing) of a new page that takes the place of the one before and is shown at once.
    void renderContent(const std::function<void(QVBoxLayout *)> &fill);

    // Whether the screen has to draw `key` (whatever its content is drawn from) into the content:
    // true the first time after the content was built and whenever `key` differs from the one
    // given last, false while it stays equal. Remembers `key`.
    template<class Key> bool needsRender(const Key &key)
    {
        if (const Key *last = std::any_cast<Key>(&m_renderedKey); last && *last == key)
            return false;
        m_renderedKey = key;
        return true;
    }

    Phase phase() const { return m_phase; }
    // The widgets of the phase on show; null for the other phases.
    LoadingState *loadingState() const { return m_loading; }
    ErrorState *errorState() const { return m_error; }
    EmptyState *emptyState() const { return m_empty; }
    QWidget *content() const { return m_phase == Phase::Content ? m_current : nullptr; }

private:
    void place(Phase phase, QWidget *widget);

    QString m_loadingText;
    std::function<void()> m_retry;
    std::function<QWidget *()> m_buildContent;
    QString m_emptyTitle;
    QString m_emptyDetail;
    std::function<QWidget *()> m_emptyBelow;
    bool m_emptyHasBelow = false; // whether the empty view on show was built with a way onward
    std::array<int, 4> m_topInsets{};

    QVBoxLayout *m_column;
    Phase m_phase = Phase::Loading;
    QWidget *m_current = nullptr;
    LoadingState *m_loading = nullptr;
    ErrorState *m_error = nullptr;
    EmptyState *m_empty = nullptr;
    std::any m_renderedKey;
};

#pragma once

#include "features/review/ReviewGrade.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ErrorState;
class EmptyState;
class ReviewGradeTile;
class ReviewFlipButton;
class LoadingState;
class OrganicProgressBar;
class QLabel;
class QVBoxLayout;
class ReviewActionButton;
class ReviewCardView;
class ReviewCloseButton;
class ReviewStore;
class ScreenScroll;
class ShellStore;

// The review destination's screen: one round of today's due cards, played from the keyboard.
// Space turns the card, ←, ↓ and → grade it, Esc leaves for home. The screen holds the keyboard
// focus itself; none of its controls takes it, and its scroll area never sees a key.
//
// Grades outlive the screen: each grade task shares the store with the screen, so a grade
// given just before the screen goes away still settles, and the badge refresh after the last
// grade of a finished round still runs. Those tasks never touch a widget.
class ReviewView : public QWidget
{
    Q_OBJECT

public:
    // What the screen shows under its header.
    enum class Content { Loading, Failed, Empty, Active, Done };
    using Clock = std::function<QDateTime()>;

    static const QString loadingText;
    static const QString selfGradeNoticeText;
    static QString syncFailureNoticeText(int failures);

    // `clock` gives "now" for the card's foot line; the wall clock when empty.
    explicit ReviewView(ShellStore &shell, Clock clock = {}, QWidget *parent = nullptr);
    ~ReviewView() override;

    ReviewStore &store() const { return *m_store; }
    Content content() const { return m_content; }

    // The actions of the card, the flip button and the tiles.
    void flip();
    void pick(ReviewGrade grade);

    // Its parts carry object names: "reviewScroll", "reviewProgress", "reviewCounter", "reviewClose",
    // "reviewSelfGradeNotice", "reviewSyncNotice"; the content shown now: "reviewLoading",
    // "reviewError", "reviewEmpty", "reviewCard", "reviewFlip", "reviewGrade0".."reviewGrade2" (in
    // the order of ReviewGrades::all), "reviewDoneTitle", "reviewSummary", "reviewDoneNotice", and
    // the buttons "reviewToCourses", "reviewAgain", "reviewToHome". A replaced part lingers, hidden,
    // until it is deleted later.

    // How many times the content came in animated (a new card or the end of the round).
    int contentTransitions() const { return m_transitions; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    bool pickByKey(ReviewGrade grade);
    void focusSoon();
    void render();
    void rebuildContent(Content content);
    void showGradeControls(bool animated);
    void appear(QWidget *widget, int durationMs);
    QWidget *activeContent();
    QWidget *emptyContent();
    QWidget *doneContent();
    void startLoad();

    ShellStore &m_shell;
    Clock m_clock;
    std::shared_ptr<ReviewStore> m_store;
    bool m_loadedOnce = false;

    Content m_content = Content::Loading;
    int m_shownIndex = -1;
    int m_shownRevision = -1;
    int m_transitions = 0;

    ScreenScroll *m_scroll;
    OrganicProgressBar *m_progress;
    QLabel *m_counter;
    ReviewCloseButton *m_close;
    QLabel *m_selfGradeNotice;
    QWidget *m_selfGradeBox;
    QLabel *m_syncNotice;
    QWidget *m_syncBox;
    QWidget *m_syncSpacer;
    QVBoxLayout *m_contentHost;
    QPointer<QWidget> m_contentWidget;

    LoadingState *m_loading = nullptr;
    ErrorState *m_error = nullptr;
    EmptyState *m_empty = nullptr;
    ReviewCardView *m_card = nullptr;
    QVBoxLayout *m_controlsHost = nullptr;
    ReviewFlipButton *m_flip = nullptr;
    std::vector<ReviewGradeTile *> m_tiles;
    QLabel *m_doneTitle = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_doneNotice = nullptr;
    std::vector<ReviewActionButton *> m_actions;
};

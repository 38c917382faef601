#pragma once

#include "app/Outliving.h"
#include "features/review/ReviewGrade.h"
#include "features/review/ReviewStore.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ErrorState;
class EmptyState;
class ReviewGradeTile;
class ReviewFlipButton;
class LoadableBody;
class LoadingState;
class OrganicProgressBar;
class QLabel;
class QVBoxLayout;
class ReviewActionButton;
class ReviewCardView;
class ReviewCloseButton;
class ScreenScroll;
class ShellStore;
class SpacedText;
class SleepClock;

// The review destination's screen: one round of today's due cards, played from the keyboard.
// Space turns the card, ←, ↓ and → grade it, Esc leaves for home. The screen holds the keyboard
// focus itself; none of its controls takes it, and its scroll area never sees a key.
//
// Grades outlive the screen: each grade task keeps the store (Outliving), so a grade given just
// before the screen goes away still settles, and the badge refresh after the last grade of a
// finished round still runs. Those tasks never touch a widget. The load ends with the screen.
class ReviewView : public QWidget
{
    Q_OBJECT

public:
    // What the screen shows under its header.
    enum class Content { Loading, Failed, Empty, Active, Done };

    static const QString loadingText;
    static const QString selfGradeNoticeText;
    static QString syncFailureNoticeText(int failures);

    explicit ReviewView(ShellStore &shell, QWidget *parent = nullptr);
    // `clock` gives "now" for the card's foot line; it must outlive the screen.
    ReviewView(ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);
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
    // the buttons "reviewToCourses", "reviewAgain", "reviewToHome". A replaced part leaves the
    // widget tree at once.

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
    void showContent(Content content);
    void showGradeControls(bool animated);
    void appear(QWidget *widget, int durationMs);
    QWidget *activeContent();
    QWidget *emptyActions();
    QWidget *doneContent();
    void startLoad();

    ShellStore &m_shell;
    SleepClock &m_clock;
    Outliving<ReviewStore> m_store;
    bool m_loadedOnce = false;

    Content m_content = Content::Loading;
    int m_shownIndex = -1;
    int m_shownRound = -1;
    int m_transitions = 0;

    ScreenScroll *m_scroll;
    OrganicProgressBar *m_progress;
    QLabel *m_counter;
    ReviewCloseButton *m_close;
    SpacedText *m_selfGradeNotice;
    QWidget *m_selfGradeBox;
    SpacedText *m_syncNotice;
    QWidget *m_syncBox;
    QWidget *m_syncSpacer;
    LoadableBody *m_body;
    QPointer<QWidget> m_contentWidget;

    ReviewCardView *m_card = nullptr;
    QVBoxLayout *m_controlsHost = nullptr;
    ReviewFlipButton *m_flip = nullptr;
    std::vector<ReviewGradeTile *> m_tiles;
    QLabel *m_doneTitle = nullptr;
    SpacedText *m_summary = nullptr;
    SpacedText *m_doneNotice = nullptr;
};

#pragma once

#include "features/review/ReviewGrade.h"
#include "model/ReviewRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

// One round of the daily review: today's due cards, the card in front, and the grades of the
// round as they go to the service. Grading moves on at once and reports in the background, so
// several grade requests may be in flight; `pendingWrites` counts them across rounds, while
// every other counter belongs to the round a load started.
//
// A load starts a new round and shows "loading" in place of the cards. Of overlapping loads only
// the newest applies its outcome; an older one changes nothing when it ends. A failed load shows
// its failure; a cancelled one brings back the cards shown before it. A grade request of an
// earlier round changes only the count of requests in flight.
//
// The grade tasks the review screen starts keep the store (Outliving), so a grade given just
// before the screen goes away still reaches the service and still settles here.
class ReviewStore : public QObject
{
    Q_OBJECT

public:
    // Cards asked for per round; the client never pages.
    static constexpr int roundSize = 20;

    using Cards = std::vector<ReviewCard>;

    explicit ReviewStore(QObject *parent = nullptr);

    const Loadable<Cards> &state() const { return m_cards.state(); }
    int index() const { return m_index; }
    int remembered() const { return m_remembered; }
    bool flipped() const { return m_flipped; }
    bool selfGradeIgnored() const { return m_selfGradeIgnored; }
    int syncFailures() const { return m_syncFailures; }
    int pendingWrites() const { return m_pendingWrites; }
    // Moved on by every load: the round the counters belong to.
    int round() const { return m_round; }

    // The loaded cards' count; 0 in every state but loaded.
    int cardCount() const;
    // The card in front, or null when there is none (not loaded, empty, or the round is done).
    const ReviewCard *current() const;
    // Loaded with cards, and every one of them graded.
    bool isDone() const;
    double progress() const;
    QString counterText() const;
    QString summaryText() const;

    // Fetches today's cards and starts a new round; never throws for a failure.
    QCoro::Task<void> load();
    // The user's cancel of a running load.
    void cancelLoad();
    void flip();
    // Grades the card in front when it is turned, moves on, and reports the grade; returns once
    // the report has settled. A failed report is counted, never resent.
    QCoro::Task<void> grade(ReviewGrade grade);

Q_SIGNALS:
    void changed();
    // One grade request, of this round or an earlier one, has settled.
    void gradeSettled();

private:
    Loader<Cards> m_cards;
    int m_index = 0;
    int m_remembered = 0;
    bool m_flipped = false;
    bool m_selfGradeIgnored = false;
    int m_syncFailures = 0;
    int m_pendingWrites = 0;
    int m_round = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};

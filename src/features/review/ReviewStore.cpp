#include "features/review/ReviewStore.h"

#include "features/review/ReviewAPI.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <optional>

namespace {

const QString loadKind = QStringLiteral("today");

} // namespace

ReviewStore::ReviewStore(QObject *parent)
    : QObject(parent)
    , m_cards([this] { Q_EMIT changed(); }, {.whileLoading = LoaderPolicy::WhileLoading::ShowLoading,
                                             .onFailure = LoaderPolicy::OnFailure::ShowFailure})
{}

int ReviewStore::cardCount() const
{
    const Cards *cards = m_cards.state().value();
    return cards ? int(cards->size()) : 0;
}

const ReviewCard *ReviewStore::current() const
{
    const Cards *cards = m_cards.state().value();
    if (!cards || m_index < 0 || m_index >= int(cards->size()))
        return nullptr;
    return &(*cards)[std::size_t(m_index)];
}

bool ReviewStore::isDone() const
{
    const int count = cardCount();
    return count > 0 && m_index >= count;
}

double ReviewStore::progress() const
{
    const int count = cardCount();
    return count == 0 ? 0.0 : double(m_index) / double(count);
}

QString ReviewStore::counterText() const
{
    const int count = cardCount();
    if (count == 0)
        return QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(std::min(m_index + 1, count)).arg(count);
}

QString ReviewStore::summaryText() const
{
    QString text =
        QStringLiteral("%1 张卡片，%2 张记住了。下一轮会按各自的间隔重新排队。").arg(cardCount()).arg(m_remembered);
    if (m_syncFailures >= 1)
        text += QStringLiteral(" 其中 %1 张同步失败，会继续保留在复习队列中。").arg(m_syncFailures);
    return text;
}

QCoro::Task<void> ReviewStore::load()
{
    // The new round's counters show with its "loading".
    ++m_round;
    m_index = 0;
    m_remembered = 0;
    m_flipped = false;
    m_selfGradeIgnored = false;
    m_syncFailures = 0;

    const int limit = roundSize;
    QCoro::Task<Cards> call = m_requests.run(loadKind, &ReviewAPI::today, limit);
    co_await m_cards.load(std::move(call));
}

void ReviewStore::cancelLoad()
{
    m_requests.cancel(loadKind);
}

void ReviewStore::flip()
{
    if (!current() || m_flipped)
        return;
    m_flipped = true;
    Q_EMIT changed();
}

QCoro::Task<void> ReviewStore::grade(ReviewGrade grade)
{
    if (!m_flipped)
        co_return;
    const ReviewCard *card = current();
    if (!card)
        co_return;
    const QString knowledgePointId = card->item.knowledgePointId;
    const QString quizItemId = card->item.quizItemId;
    const int round = m_round;

    // All before the first suspension: the next card, or the finished round, shows at once.
    m_flipped = false;
    ++m_index;
    if (grade == ReviewGrade::Good)
        ++m_remembered;
    ++m_pendingWrites;
    Q_EMIT changed();

    // Grade requests are not keyed: none replaces another, and they may settle in any order.
    const QString unkeyed;
    bool failed = false;
    bool refused = false;
    try {
        const AttemptResult result =
            co_await m_requests.run(unkeyed, &ReviewAPI::attempt, knowledgePointId, quizItemId, grade);
        refused = ReviewGrades::selfGrade(grade) == QStringLiteral("good") && !result.correct;
    } catch (const std::exception &) {
        // The cancellation included: the service keeps the card due, so it counts as not synced.
        failed = true;
    }
    // A request of an earlier round only ends its own count.
    if (round == m_round) {
        if (failed)
            ++m_syncFailures;
        else if (refused)
            m_selfGradeIgnored = true;
    }
    --m_pendingWrites;
    Q_EMIT changed();
    Q_EMIT gradeSettled();
}

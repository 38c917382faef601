/*
 * Turns a card's schedule data into the review's texts: a client-side interval estimate per grade
 * tile and its day label, how long ago the card was last reviewed, and a rounded mastery
 * percentage; foot joins the last two.
 */
#include "features/review/ReviewSchedule.h"

#include "support/OrvaneDate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ReviewSchedule {

int nextIntervalDays(std::optional<qint64> streak, ReviewGrade grade)
{
    if (grade == ReviewGrade::Again)
        return 1;
    // The streak, clamped to 0..4 and plus one, picks a rung from 3 up to 60: no streak gives 3
    // days, a streak of 2 gives 14, any streak of 4 or more gives 60.
    static constexpr std::array<int, 6> ladder{1, 3, 7, 14, 30, 60};
    // Clamped before adding, so a streak near the integer limit cannot overflow.
    const qint64 steps = std::clamp<qint64>(streak.value_or(0), 0, 4) + 1;
    const int days = ladder[std::size_t(steps)];
    // Any grade but Good halves the rung, at least 1: no streak gives 3 / 2 = 1 day.
    return grade == ReviewGrade::Good ? days : std::max(days / 2, 1);
}

QString nextText(int days)
{
    return days >= 2 ? QStringLiteral("%1 天后").arg(days) : QStringLiteral("明天");
}

std::optional<QString> lastReviewLabel(const std::optional<QString> &text, const QDateTime &now)
{
    const std::optional<QDateTime> at = OrvaneDate::parse(text);
    if (!at)
        return std::nullopt;
    const qint64 minutes = at->secsTo(now) / 60; // truncates toward zero
    // Zero or fewer minutes, a time in the future included, reads as just now.
    if (minutes <= 0)
        return QStringLiteral("刚刚");
    if (minutes <= 59)
        return QStringLiteral("%1 分钟前").arg(minutes);
    if (minutes <= 1439)
        return QStringLiteral("%1 小时前").arg(minutes / 60);
    if (minutes <= 2879)
        return QStringLiteral("昨天");
    // From 2880 minutes on, whole days: 4000 minutes reads as 2 days.
    return QStringLiteral("%1 天前").arg(minutes / 1440);
}

qint64 roundedMastery(std::optional<double> mastery)
{
    if (!mastery || std::isnan(*mastery))
        return 0;
    // Far beyond any percentage: converting such a double to an integer would be undefined.
    constexpr double limit = 1e15;
    const double rounded = std::round(std::clamp(*mastery, -limit, limit));
    return qint64(rounded);
}

QString foot(const ReviewCard &card, const QDateTime &now)
{
    const std::optional<QString> label = lastReviewLabel(card.lastReviewAt, now);
    if (!label)
        return QStringLiteral("新卡片 · 首次复习");
    return QStringLiteral("上次：%1 · 掌握度 %2%").arg(*label, QString::number(roundedMastery(card.item.mastery)));
}

} // namespace ReviewSchedule

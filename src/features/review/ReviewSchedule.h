#pragma once

#include "features/review/ReviewGrade.h"
#include "model/ReviewRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts the review shows about a card's schedule. The service does the real scheduling; the
// predicted interval is the client's own estimate for the grade tiles and is never sent.
namespace ReviewSchedule {

// Days until the card comes back after `grade`, from the card's streak of good reviews.
int nextIntervalDays(std::optional<qint64> streak, ReviewGrade grade);
// The grade tile's line: "明天" for a day or less, else "N 天后".
QString nextText(int days);

// How long ago the card was last reviewed ("刚刚", "5 分钟前", "3 小时前", "昨天", "400 天前");
// none for a card without a readable time.
std::optional<QString> lastReviewLabel(const std::optional<QString> &text, const QDateTime &now);

// The line under every card: "上次：3 小时前 · 掌握度 67%", or "新卡片 · 首次复习".
QString foot(const ReviewCard &card, const QDateTime &now);

// A mastery percentage as the foot shows it: rounded half away from zero; absent is 0. A value
// with no whole-number reading (not a number, beyond what a percent can be) is shown as 0 or
// clamped, never converted out of range.
qint64 roundedMastery(std::optional<double> mastery);

} // namespace ReviewSchedule

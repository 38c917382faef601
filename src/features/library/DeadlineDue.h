#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The due time of a deadline as its row's meta line says it, on the system's calendar: "今天 09:30",
// "明天 08:00", "昨天 08:00", else "3 月 5 日 09:30"; "时间待定" when there is none or it cannot be
// read. Past and future read alike beyond yesterday and tomorrow.
namespace DeadlineDue {

QString label(const std::optional<QString> &dueAt, const QDateTime &now);

} // namespace DeadlineDue

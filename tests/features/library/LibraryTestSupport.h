#pragma once

// What the library area's tests share: the seeded deadlines and resources, and one clock.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTime>

#include <chrono>

// Two seeded open deadlines.
inline const QString prelab = QStringLiteral("dl_medchem_prelab");
inline const QString labReport = QStringLiteral("dl_pharm_lab3");

// Answers that take far longer than anything the test does meanwhile, even on a starved machine.
inline constexpr auto held = std::chrono::seconds(3);

// The fixed "now" of the screens' tests.
inline const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

inline const QString listPath = QStringLiteral("/api/v1/resources");

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

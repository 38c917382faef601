#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The present moment of the review tests: 14 December 2026, 20:30 in Shanghai, the evening of
// the cards' fixtures.
inline const QDateTime now(QDate(2026, 12, 14), QTime(12, 30), Qt::UTC);

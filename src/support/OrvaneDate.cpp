/*
 * Reads RFC 3339 timestamps with a strict ASCII-only reader and turns the resulting UTC instants
 * into the screens' Chinese texts. parse checks each fixed-width field in order, keeps
 * milliseconds and applies the offset to reach UTC. dayAndTime, time and relative build on it and
 * fall back to a fixed text when it yields nothing. Every shown value is converted to local time
 * at the moment of the call.
 */
#include "support/OrvaneDate.h"

#include <QLocale>
#include <QStringView>

namespace OrvaneDate {

namespace {

// Reads fixed-width ASCII digits; QChar::isDigit would also take full-width and other digits.
class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {}

    bool atEnd() const { return m_pos == m_text.size(); }

    // This fails, without moving the position, when fewer than count characters remain or any of
    // them is not an ASCII digit.
    std::optional<int> digits(qsizetype count)
    {
        if (m_text.size() - m_pos < count)
            return std::nullopt;
        int value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = m_text[m_pos + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_pos += count;
        return value;
    }

    // It consumes only the expected character; at the end, or on any other character, it returns
    // false and stays put.
    bool skip(char16_t c)
    {
        if (atEnd() || m_text[m_pos].unicode() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool skipEither(char16_t a, char16_t b) { return skip(a) || skip(b); }

    bool peekDigit() const
    {
        if (atEnd())
            return false;
        const char16_t c = m_text[m_pos].unicode();
        return c >= u'0' && c <= u'9';
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

QLocale chineseLocale()
{
    // Used only for the weekday name, so the weekday is Chinese whatever the system's locale is.
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString formatDayAndTime(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    return QStringLiteral("%1 月 %2 日 %3")
        .arg(QString::number(local.date().month()), QString::number(local.date().day()),
             local.time().toString(u"HH:mm"));
}

} // namespace

std::optional<QDateTime> parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;

    Reader in(*text);
    // Every field has a fixed width, so "2024-3-05" fails at the month, because "3-" holds a
    // non-digit.
    const auto year = in.digits(4);
    if (!year || !in.skip(u'-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.skip(u'-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day || !in.skipEither(u'T', u't'))
        return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.skip(u':'))
        return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || !in.skip(u':'))
        return std::nullopt;
    const auto second = in.digits(2);
    if (!second)
        return std::nullopt;

    // Any number of fraction digits is read; the instant keeps milliseconds and drops the
    // rest rather than rounding, so a time never moves into the next second or minute.
    int milliseconds = 0;
    if (in.skip(u'.')) {
        if (!in.peekDigit())
            return std::nullopt;
        // Each digit adds its weight: 100, then 10, then 1. For ".456" that gives 400 + 50 + 6 =
        // 456. From the fourth digit on, scale is 0, so extra digits add nothing.
        int scale = 100;
        while (in.peekDigit()) {
            const int digit = *in.digits(1);
            milliseconds += digit * scale;
            scale /= 10;
        }
    }

    int offsetSeconds = 0;
    if (!in.skipEither(u'Z', u'z')) {
        int sign = 0;
        if (in.skip(u'+'))
            sign = 1;
        else if (in.skip(u'-'))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHours = in.digits(2);
        if (!offsetHours || !in.skip(u':'))
            return std::nullopt;
        const auto offsetMinutes = in.digits(2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // For "+08:00" this gives 8 × 3600 = 28800 seconds, so 09:02:03+08:00 becomes 01:02:03
        // UTC.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    if (!in.atEnd())
        return std::nullopt;

    // Ranges are checked only after the whole text has been read. QDate rejects dates like 30
    // February or month 13 itself. The clock fields are bounded by hand, so a leap second ":60"
    // gives no instant.
    const QDate date(*year, *month, *day);
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const QTime clock(*hour, *minute, *second, milliseconds);

    // The wall-clock reading is in the writer's offset; moving it by the offset gives UTC.
    const QDateTime instant = QDateTime(date, clock, Qt::UTC).addSecs(-offsetSeconds);
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

QString dayAndTime(const std::optional<QString> &text)
{
    const auto instant = parse(text);
    if (!instant)
        return QStringLiteral("时间待定");
    return formatDayAndTime(*instant);
}

QString time(const std::optional<QString> &text)
{
    const auto instant = parse(text);
    if (!instant)
        return QString();
    return instant->toLocalTime().time().toString(u"HH:mm");
}

QString relative(const std::optional<QString> &text, const QDateTime &now)
{
    const auto instant = parse(text);
    if (!instant)
        return QStringLiteral("刚刚");

    // Milliseconds, so that 59.9 seconds still counts as under a minute.
    const qint64 elapsedMs = instant->msecsTo(now);
    // A negative elapsed time, meaning an instant after now, also lands here.
    if (elapsedMs < 60 * 1000)
        return QStringLiteral("刚刚");

    // Integer division floors each unit, so 119 minutes reads as 1 hour. 10079 is the last minute
    // before seven days (7 × 1440 = 10080).
    const qint64 minutes = elapsedMs / (60 * 1000);
    if (minutes <= 59)
        return QString::number(minutes) + QStringLiteral(" 分钟前");
    if (minutes <= 1439)
        return QString::number(minutes / 60) + QStringLiteral(" 小时前");
    if (minutes <= 10079)
        return QString::number(minutes / 1440) + QStringLiteral(" 天前");
    return formatDayAndTime(*instant);
}

QString todayHeadline(const QDateTime &instant)
{
    const QDate date = instant.toLocalTime().date();
    // QDate and QLocale both number weekdays from Monday = 1.
    const QString weekday = chineseLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
    return QStringLiteral("%1 月 %2 日 \u00b7 %3")
        .arg(QString::number(date.month()), QString::number(date.day()), weekday);
}

QString greeting(const QDateTime &instant)
{
    const int hour = instant.toLocalTime().time().hour();
    // Local hours 5–10, 11–13 and 14–17 each have their own text. Hours 18 through 4, across
    // midnight, take the last one.
    if (hour >= 5 && hour <= 10)
        return QStringLiteral("早上好");
    if (hour >= 11 && hour <= 13)
        return QStringLiteral("中午好");
    if (hour >= 14 && hour <= 17)
        return QStringLiteral("下午好");
    return QStringLiteral("晚上好");
}

} // namespace OrvaneDate

#pragma once

#include "support/ErrorText.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The one error type of the service client. Each value carries its Chinese user text.
class APIError
    : public std::exception
    , public DescribedError
{
public:
    enum class Kind { RateLimited, Server, Decoding, Unknown, Offline, TimedOut, Unauthorized };

    static APIError rateLimited(std::optional<qint64> retryAfter);
    static APIError server(int status, std::optional<QString> code);
    static APIError decoding(const QString &description);
    static APIError unknown(const QString &text);
    static APIError offline();
    static APIError timedOut();
    static APIError unauthorized();

    Kind kind() const { return m_kind; }
    std::optional<qint64> retryAfter() const { return m_retryAfter; }
    int status() const { return m_status; }
    const std::optional<QString> &code() const { return m_code; }
    // The decoder's description for `decoding`, the message for `unknown`.
    const QString &payload() const { return m_text; }

    QString errorDescription() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const APIError &a, const APIError &b);

    // The text of a service error code, when the code has a row; exact, case-sensitive match.
    static std::optional<QString> friendly(const std::optional<QString> &code);

private:
    explicit APIError(Kind kind);

    Kind m_kind;
    std::optional<qint64> m_retryAfter;
    int m_status = 0;
    std::optional<QString> m_code;
    QString m_text;
    std::string m_what;
};

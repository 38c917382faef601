#pragma once

#include "support/ErrorText.h"

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

// Whether a reply ended because its transfer timeout fired. Qt 6.4 ends such a transfer by
// aborting it, so an "operation canceled" that no one asked for is that timeout: a caller that
// cancels its own replies tells its cancel apart first.
inline bool endedByTimeout(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

// Whether `error` says the network itself is out of reach (no route, no host, refused, closed).
inline bool isOfflineError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// The student's text for a failed transfer. Qt's own descriptions are English and name hosts
// and ports, so a screen never shows them: the kind of failure picks one of these instead.
inline QString networkErrorText(QNetworkReply::NetworkError error)
{
    if (endedByTimeout(error))
        return QStringLiteral("请求超时了，稍后再试一次。");
    if (isOfflineError(error))
        return QStringLiteral("网络似乎断开了，检查连接后再试。");
    if (error == QNetworkReply::SslHandshakeFailedError)
        return QStringLiteral("无法和服务端建立安全连接，稍后再试。");
    return QStringLiteral("网络连接出了问题，稍后再试。");
}

// A transfer that failed after the service had begun to answer (an event stream whose
// connection dropped or went silent for too long). It is the network layer's own failure,
// passed on as it is rather than turned into an APIError. Its text follows the kind of failure;
// the description it is made with (Qt's, in English) stays a diagnostic.
class TransferError
    : public std::exception
    , public DescribedError
{
public:
    TransferError(QNetworkReply::NetworkError code, QString text)
        : m_code(code)
        , m_text(std::move(text))
        , m_what(m_text.toStdString())
    {}

    QNetworkReply::NetworkError code() const { return m_code; }
    QString errorDescription() const override { return networkErrorText(m_code); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
    std::string m_what;
};

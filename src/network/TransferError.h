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

// A transfer that failed after the service had begun to answer (an event stream whose
// connection dropped or went silent for too long). It is the network layer's own failure,
// passed on as it is rather than turned into an APIError; its text is Qt's description.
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
    QString errorDescription() const override { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
    std::string m_what;
};

#pragma once

#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <array>
#include <coroutine>
#include <memory>

// Awaits the next sign of life of a reply that is read while it arrives: its head, new body
// bytes, its end, or its destruction (await_resume then gives nullptr). Like ReplyFinished it
// never leaves a frame suspended for good, and it is ready at once when bytes are waiting.
class ReplyActivity
{
public:
    explicit ReplyActivity(QNetworkReply *reply)
        : m_reply(reply)
    {}

    bool await_ready() const { return !m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto connections = std::make_shared<std::array<QMetaObject::Connection, 4>>();
        auto resume = [handle, connections] {
            // Several of these signals can come from one step of the transfer; the first resumes.
            for (const auto &connection : *connections)
                QObject::disconnect(connection);
            handle.resume();
        };
        (*connections)[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, resume);
        (*connections)[1] = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, resume);
        (*connections)[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
        (*connections)[3] = QObject::connect(m_reply, &QObject::destroyed, resume);
    }

    QNetworkReply *await_resume() const { return m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

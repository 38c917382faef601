#pragma once

#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>

// Awaits a reply's end. Unlike awaiting the reply through QCoro, the coroutine is resumed
// even when the reply is destroyed first (await_resume then gives nullptr), so no frame is
// ever left suspended for good.
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply *reply)
        : m_reply(reply)
    {}

    bool await_ready() const { return !m_reply || m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
        auto resume = [handle, connections] {
            QObject::disconnect(connections->first);
            QObject::disconnect(connections->second);
            handle.resume();
        };
        connections->first = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
        connections->second = QObject::connect(m_reply, &QObject::destroyed, resume);
    }

    QNetworkReply *await_resume() const { return m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

#pragma once

#include "network/Session.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// Every notice the session has given, in order: what the app shows as toasts, read below the app
// where no toasts exist.
class NoticeLog
{
public:
    explicit NoticeLog(Session &session)
    {
        QObject::connect(&session, &Session::notice, &m_context, [this](const QString &text) { m_texts.push_back(text); });
    }

    const std::vector<QString> &texts() const { return m_texts; }
    std::optional<QString> last() const { return m_texts.empty() ? std::nullopt : std::optional(m_texts.back()); }
    bool contains(const QString &text) const { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); }

private:
    QObject m_context;
    std::vector<QString> m_texts;
};

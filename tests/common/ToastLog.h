#pragma once

#include "network/Session.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// Every text a session's toast has shown, in order. A toast goes after its time, which a busy
// machine may let pass before the test looks, so tests read what was shown from here.
class ToastLog
{
public:
    explicit ToastLog(Session &session)
    {
        QObject::connect(&session, &Session::toastChanged, &m_context, [this, &session] {
            if (session.toast())
                m_texts.push_back(*session.toast());
        });
    }

    const std::vector<QString> &texts() const { return m_texts; }
    std::optional<QString> last() const { return m_texts.empty() ? std::nullopt : std::optional(m_texts.back()); }
    bool contains(const QString &text) const { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); }

private:
    QObject m_context;
    std::vector<QString> m_texts;
};

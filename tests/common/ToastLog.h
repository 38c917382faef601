#pragma once

#include "app/Toasts.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// Every text the application's toasts have shown, in order. A toast goes after its time, which a
// busy machine may let pass before the test looks, so tests read what was shown from here.
// Below the app, NoticeLog reads the session's notices, which the app shows.
class ToastLog
{
public:
    explicit ToastLog(Toasts &toasts)
    {
        QObject::connect(&toasts, &Toasts::changed, &m_context, [this, &toasts] {
            if (toasts.text())
                m_texts.push_back(*toasts.text());
        });
    }


    const std::vector<QString> &texts() const { return m_texts; }
    std::optional<QString> last() const { return m_texts.empty() ? std::nullopt : std::optional(m_texts.back()); }
    bool contains(const QString &text) const { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); }

private:
    QObject m_context;
    std::vector<QString> m_texts;
};

#pragma once

#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// The texts something has shown, in order, for ToastLog and NoticeLog. Tests read what was shown
// from here because a shown text may be gone again before the test looks.
class TextLog
{
public:
    const std::vector<QString> &texts() const { return m_texts; }
    std::optional<QString> last() const { return m_texts.empty() ? std::nullopt : std::optional(m_texts.back()); }
    bool contains(const QString &text) const
    {
        return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
    }
    // Forgets what was shown so far: a test starts reading from here.
    void clear() { m_texts.clear(); }

protected:
    void record(const QString &text) { m_texts.push_back(text); }
    // Connections made with it end with the log.
    QObject m_context;

private:
    std::vector<QString> m_texts;
};

#pragma once

#include "app/KeptState.h"

#include <QString>

#include <map>

// Text typed but not yet sent, kept outside the widget it was typed in, by what it is about (a
// course, a courseware): a panel that is closed and built again, or a pane replaced by another
// one, finds its draft where the student left it. Signing out forgets every draft.
class KeptDrafts
{
public:
    QString text(const QString &key)
    {
        const std::optional<std::map<QString, QString>> &drafts = m_drafts.value();
        if (!drafts)
            return QString();
        const auto found = drafts->find(key);
        return found == drafts->end() ? QString() : found->second;
    }

    // An empty text forgets the draft.
    void setText(const QString &key, const QString &text)
    {
        std::optional<std::map<QString, QString>> &drafts = m_drafts.value();
        if (text.isEmpty()) {
            if (drafts)
                drafts->erase(key);
            return;
        }
        if (!drafts)
            drafts.emplace();
        (*drafts)[key] = text;
    }

private:
    KeptState<std::map<QString, QString>> m_drafts;
};

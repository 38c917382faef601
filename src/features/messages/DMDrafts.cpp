#include "features/messages/DMDrafts.h"

#include "features/messages/DMComposer.h"

void DMDrafts::setComposer(const QString &threadId, DMComposer *composer)
{
    m_composers[threadId] = composer;
}

void DMDrafts::forgetComposer(const QString &threadId, const DMComposer *composer)
{
    const auto found = m_composers.find(threadId);
    if (found != m_composers.end() && (!found->second || found->second == composer))
        m_composers.erase(found);
}

void DMDrafts::giveBack(const QString &threadId, const QString &sent)
{
    // The composer, not the draft: a draft written while an input method composes would be
    // overwritten by the composer's text when the composition ends.
    const auto found = m_composers.find(threadId);
    if (found != m_composers.end() && found->second)
        found->second->giveBack(sent);
    else
        setText(threadId, givenBack(sent, text(threadId)));
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class DMComposer;

// The unsent text of each conversation, by thread id, in memory only. The Messages screen holds
// it as a shared pointer and hands it to its conversation pane; a send that is still running when
// the pane (or the screen) goes keeps it too, so a failed send gives its text back to the
// conversation it was written in.
class DMDrafts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text(const QString &threadId) const
    {
        const auto found = m_texts.find(threadId);
        return found == m_texts.end() ? QString() : found->second;
    }

    // An empty text forgets the draft.
    void setText(const QString &threadId, const QString &text)
    {
        if (this->text(threadId) == text)
            return;
        if (text.isEmpty())
            m_texts.erase(threadId);
        else
            m_texts[threadId] = text;
        Q_EMIT changed(threadId);
    }

    // The draft after a send of `sent` failed: that text, then on a line of its own whatever was
    // typed since, so nothing is lost.
    static QString givenBack(const QString &sent, const QString &since)
    {
        return since.isEmpty() ? sent : sent + u'\n' + since;
    }

    // The composer that shows `threadId` now; a pane that goes, or drops its composer, forgets
    // it (a composer of a pane built since for the thread stays).
    void setComposer(const QString &threadId, DMComposer *composer);
    void forgetComposer(const QString &threadId, const DMComposer *composer);
    // A failed send of `sent` in `threadId`: through the composer that shows the thread now, which
    // keeps the student's caret and an input method's composition, else into the draft.
    void giveBack(const QString &threadId, const QString &sent);

    void clear()
    {
        m_texts.clear();
        Q_EMIT changed(QString());
    }

Q_SIGNALS:
    // The draft of `threadId` changed (every draft when it is empty).
    void changed(const QString &threadId);

private:
    std::map<QString, QString> m_texts;
    std::map<QString, QPointer<DMComposer>> m_composers;
};

#pragma once

#include "design/CardButton.h"
#include "design/SubjectTone.h"
#include "model/LibraryRecords.h"

#include <QDateTime>

#include <functional>

class ClampedText;
class QLabel;

// One notebook of the list: the course's tile and code, the title, the meta line and the course
// name. The whole card is one button that opens the notebook.
class NotebookCard : public CardButton
{
    Q_OBJECT

public:
    NotebookCard(const Notebook &notebook, const SubjectTone &tone, const QDateTime &now, std::function<void()> open,
                 QWidget *parent = nullptr);

    const Notebook &notebook() const { return m_notebook; }
    const SubjectTone &tone() const { return m_tone; }
    void setNotebook(const Notebook &notebook, const QDateTime &now);

    // The character count, the version and how long ago it was written, joined by " · ".
    static QString metaLine(const Notebook &notebook, const QDateTime &now);

private:
    void describe();

    Notebook m_notebook;
    SubjectTone m_tone;
    QLabel *m_badge;
    ClampedText *m_title;
    QLabel *m_meta;
    ClampedText *m_course;
};

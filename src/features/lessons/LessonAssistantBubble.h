#pragma once

#include "design/chat/ChatBubble.h"
#include "features/lessons/LessonAssistantStore.h"

class QAbstractButton;

// One entry of the assistant's transcript: its text in a bubble on the speaker's side (the
// student's on the right), and under an answer the control that adds it to the notebook.
class LessonAssistantBubble : public ChatBubble
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 270;

    enum class NoteControl { None, Pill, Plain };
    // The notebook control an entry gets: the pill once an answer has sources, the plain
    // "加入笔记" for any other answer with text except the welcome.
    static NoteControl noteControlFor(const LessonAssistantMessage &message);
    // The source the pill names: the first citation's source, else its label, with its pages.
    static QString sourceLabel(const std::vector<AssistantReply::Citation> &citations);

    explicit LessonAssistantBubble(const LessonAssistantMessage &message, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    NoteControl noteControl() const { return m_control; }
    // The notebook control shown now, if any.
    QAbstractButton *noteButton() const { return m_noteButton; }

    void apply(const LessonAssistantMessage &message);

Q_SIGNALS:
    // The notebook control was pressed; `text` is the entry's text at that moment.
    void noteRequested(const QString &text);

private:
    void setNoteControl(NoteControl control, const QString &pillTitle);

    QString m_id;
    NoteControl m_control = NoteControl::None;
    QString m_pillTitle;
    QAbstractButton *m_noteButton = nullptr;
};

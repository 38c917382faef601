/*
 * Turns one assistant transcript message into a bubble and keeps the notebook control under it in
 * step with the message. apply() sets the text and picks the control from noteControlFor and
 * sourceLabel. setNoteControl swaps the button only when the kind, or the pill's title, changed,
 * so repeated updates of a growing answer leave the same button in place.
 */
#include "features/lessons/LessonAssistantBubble.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "features/lessons/NotePill.h"

#include <QPushButton>

namespace {

const QString welcomeId = QStringLiteral("assistant-welcome");
const QString pillPrefix = QStringLiteral("＋ 加入科目笔记 · ");

} // namespace

LessonAssistantBubble::NoteControl LessonAssistantBubble::noteControlFor(const LessonAssistantMessage &message)
{
    // The order matters: citations win even over empty text, and only then do empty text or the
    // welcome entry get no control.
    if (message.role == LessonAssistantMessage::Role::User)
        return NoteControl::None;
    if (!message.citations.empty())
        return NoteControl::Pill;
    if (message.text.isEmpty() || message.id == welcomeId)
        return NoteControl::None;
    return NoteControl::Plain;
}

QString LessonAssistantBubble::sourceLabel(const std::vector<AssistantReply::Citation> &citations)
{
    const QString fallback = QStringLiteral("本节课件");
    if (citations.empty())
        return fallback;
    const AssistantReply::Citation &first = citations.front();
    // For example, no source, label "Ch.3" and pages "12-14" give "Ch.3 p.12-14". Empty pages add
    // no suffix, and a missing source and label fall back to 本节课件.
    const QString name = first.source.value_or(first.label.value_or(fallback));
    if (first.pages && !first.pages->isEmpty())
        return name + QStringLiteral(" p.") + *first.pages;
    return name;
}

LessonAssistantBubble::LessonAssistantBubble(const LessonAssistantMessage &message, QWidget *parent)
    : ChatBubble(message.role == LessonAssistantMessage::Role::User, maxWidth, 8, parent)
    , m_id(message.id)
{
    apply(message);
}

void LessonAssistantBubble::apply(const LessonAssistantMessage &message)
{
    setText(message.text);
    setNoteControl(noteControlFor(message), pillPrefix + sourceLabel(message.citations));
}

void LessonAssistantBubble::setNoteControl(NoteControl control, const QString &pillTitle)
{
    // A Plain control with a new title is also kept, since only the pill shows the title.
    if (control == m_control && (control != NoteControl::Pill || pillTitle == m_pillTitle))
        return;
    m_control = control;
    m_pillTitle = pillTitle;
    // The old button is deleted before the new one is built, so at most one control sits below the
    // text.
    delete m_noteButton;
    m_noteButton = nullptr;
    if (control == NoteControl::None)
        return;
    if (control == NoteControl::Pill) {
        m_noteButton = new NotePill(pillTitle);
    } else {
        auto *plain = new QPushButton(QStringLiteral("加入笔记"));
        plain->setFlat(true);
        plain->setCursor(Qt::PointingHandCursor);
        plain->setFont(OrganicFont::body(11.5, QFont::Bold));
        plain->setIcon(OrganicIcon::pixmap(QStringLiteral("plus"), 12, Organic::accent700, devicePixelRatioF()));
        plain->setIconSize(QSize(12, 12));
        plain->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                            " padding: 0 0 0 6px; text-align: left; }")
                                 .arg(Organic::accent700.name()));
        m_noteButton = plain;
    }
    // text() is read at click time, so a press sends the answer as it stands at that moment.
    connect(m_noteButton, &QAbstractButton::clicked, this, [this] { Q_EMIT noteRequested(text()); });
    addBelow(m_noteButton);
}

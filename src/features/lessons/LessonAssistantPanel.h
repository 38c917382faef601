#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LessonAssistantBubble;
class LessonAssistantStore;
class TypingDots;
class PillTextEditor;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class RoundIconButton;
class Toasts;

// The lesson assistant's chat: a header, the transcript in bubbles and the composer. It owns its
// store: the conversation is restored from the service when the panel has a course, and an
// answer still arriving ends with the panel. Without a course nothing can be asked.
class LessonAssistantPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int composerMinHeight = 44;
    static constexpr int composerMaxHeight = 132;

    // `onClose` given: the header shows a close button that calls it. `reduceMotion` stills the
    // typing dots and the transcript's scrolling and asks the service for reduced motion.
    LessonAssistantPanel(Toasts &toasts, QString lessonId, std::optional<QString> courseId,
                         std::optional<QString> courseName, std::function<void()> onClose, bool reduceMotion,
                         QWidget *parent = nullptr);
    ~LessonAssistantPanel() override;

    // The reader learns the course once the lesson has loaded, and may move to another lesson:
    // later questions are about the new lesson, and a new course restores its history.
    void setContext(QString lessonId, std::optional<QString> courseId, std::optional<QString> courseName);
    const QString &lessonId() const { return m_lessonId; }
    const std::optional<QString> &courseId() const { return m_courseId; }

    LessonAssistantStore *store() const { return m_store; }
    PillTextEditor *composer() const { return m_composer; }
    RoundIconButton *sendButton() const { return m_send; }
    RoundIconButton *closeButton() const { return m_close; }
    QScrollArea *transcriptView() const { return m_scroll; }
    // The dots shown while an answer is awaited, or null.
    TypingDots *typingDots() const { return m_dots; }
    QList<LessonAssistantBubble *> bubbles() const;
    bool canSend() const;
    // Sends the draft, trimmed, when it can be sent.
    void ask();

Q_SIGNALS:
    // The transcript moved to show the item with this id ("typing" for the dots), at once or
    // with its short ease-out.
    void followed(const QString &id, bool animated);
    // A notebook control asked to add `text` to the course's notebook.
    void noteRequested(const QString &text);

private:
    QWidget *buildHeader(bool closable);
    QWidget *buildComposer();
    void rebuildTranscript();
    void addBubble(int index);
    void changeBubble(int index);
    void watchTranscript();
    void showThinking(bool thinking);
    void follow(const QString &id);
    void scrollToBottomOf(QWidget *item);
    void updateSendState();
    void appendToNotebook(const QString &text);
    void restoreHistory();

    Toasts &m_toasts;
    QString m_lessonId;
    std::optional<QString> m_courseId;
    std::optional<QString> m_courseName;
    std::function<void()> m_onClose;
    bool m_reduceMotion;
    LessonAssistantStore *m_store;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_transcript = nullptr;
    QVBoxLayout *m_entries = nullptr;
    TypingDots *m_dots = nullptr;
    PillTextEditor *m_composer = nullptr;
    RoundIconButton *m_send = nullptr;
    RoundIconButton *m_close = nullptr;
    QVariantAnimation *m_scrolling = nullptr;
    // The transcript's length and last text as the panel last followed them.
    int m_seenCount = 0;
    QString m_seenLastText;
};

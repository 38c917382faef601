#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// What a screen shows after its first load failed: a warning symbol, the error's text and, when
// the screen can try again, a "重试" button.
class ErrorState : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorState(const QString &message, std::function<void()> retry = {}, QWidget *parent = nullptr);

    // The card on show in `shown` (the widget itself or one of its direct children), now saying
    // `message`; null when it shows none and the caller builds one. A screen drawn again while its
    // failure stays keeps its card this way: a "重试" press under way must still find its button.
    static ErrorState *kept(QWidget *shown, const QString &message);

    void setMessage(const QString &message);
    QLabel *messageLabel() const { return m_message; }
    // Null without a retry action.
    QPushButton *retryButton() const { return m_retry; }

private:
    QLabel *m_message;
    QPushButton *m_retry = nullptr;
    std::function<void()> m_retryAction;
};

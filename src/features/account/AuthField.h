#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

// A labelled capsule text field of the sign-in side: an optional symbol, secure entry, a hint
// under it, a submit action on Return, and a focus ring that eases between its two looks.
class AuthField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int focusDurationMs = 150;

    AuthField(const QString &label, const QString &placeholder, const std::optional<QString> &symbol = std::nullopt,
              bool secure = false, const std::optional<QString> &hint = std::nullopt,
              std::function<void()> onSubmit = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *entry() const { return m_entry; }
    bool isFocused() const { return m_focused; }
    // 0 unfocused look, 1 focused look; animates between them.
    qreal focusProgress() const { return m_progress; }
    // The ring as drawn now.
    QColor ringColor() const;
    qreal ringWidth() const;
    QColor symbolColor() const;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFocused(bool focused);
    void setProgress(qreal progress);

    class FieldRow;
    FieldRow *m_row;
    QLabel *m_symbol = nullptr;
    std::optional<QString> m_symbolName;
    QLineEdit *m_entry;
    std::function<void()> m_onSubmit;
    bool m_focused = false;
    qreal m_progress = 0;
    QVariantAnimation *m_animation;
};

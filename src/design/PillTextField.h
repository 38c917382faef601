#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// A single-line text field in a light capsule, with an optional symbol in front of the text.
// Return runs the submit action when there is one and does nothing else (it never reaches a
// dialog's default button nor a window's Return shortcut); while an input method composes,
// Return belongs to the input method.
class PillTextField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 44;

    PillTextField(const QString &placeholder, const std::optional<QString> &symbol = std::nullopt,
                  std::optional<int> width = std::nullopt, std::function<void()> onSubmit = {},
                  QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setSymbol(const std::optional<QString> &symbol);
    void setOnSubmit(std::function<void()> onSubmit);
    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textChanged(const QString &text);
    // Return was pressed outside an input-method composition (whether or not a submit action is set).
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_symbol;
    QLineEdit *m_edit;
    std::optional<QString> m_symbolName;
    std::function<void()> m_onSubmit;
    bool m_composing = false;
};

#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;

// A multi-line plain-text editor on a light rounded panel. With a submit action, Return sends and
// Shift+Return breaks the line; Return during an input-method composition is left to the input
// method, and a held Return's auto-repeats break lines. The editor never clears what it sent.
class PillTextEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 22;

    PillTextEditor(const QString &placeholder, int minHeight, std::function<void()> submitOnEnter = {},
                   QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setSubmitOnEnter(std::function<void()> submitOnEnter);
    QPlainTextEdit *editor() const { return m_edit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitPlaceholder();
    bool isComposing() const;

    QPlainTextEdit *m_edit;
    QString m_placeholder;
    int m_minHeight;
    std::function<void()> m_submitOnEnter;
};

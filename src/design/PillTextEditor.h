#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;

// A multi-line plain-text editor on a light rounded panel. With a submit action, Return sends and
// Shift+Return breaks the line; Return during an input-method composition is left to the input
// method, and a held Return's auto-repeats break lines unless the owner makes them Returns too.
// The editor never clears what it sent.
// With a growth limit the panel follows its lines, wrapped ones included, from its least height
// up to the limit, then the text scrolls inside it.
class PillTextEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 22;

    PillTextEditor(const QString &placeholder, int minHeight, std::function<void()> submitOnEnter = {},
                   QWidget *parent = nullptr);
    ~PillTextEditor() override;

    QString text() const;
    // Replaces the text, the caret after its end; a text already shown leaves the caret alone.
    void setText(const QString &text);
    // Puts `text` in front of what the editor holds as one step of its undo; the caret and the
    // selection stay on the text they were on.
    void insertAtStart(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setSubmitOnEnter(std::function<void()> submitOnEnter);
    // The insertion point in `color` rather than Qt's own; an invalid colour gives Qt's back.
    void setCaretColor(const QColor &color);
    // A held Return's repeats act as Return: each submits, and none breaks the line.
    void setRepeatedReturnSubmits(bool submits) { m_repeatedReturnSubmits = submits; }
    QPlainTextEdit *editor() const { return m_edit; }

    // The text's font and its distance from the panel's edges (14 and 6 points, 13.5-point body
    // text, unless the owner asks for others).
    void setTextLook(const QFont &font, const QMargins &insets);
    // Grows the panel with the text up to `maxHeight` (the panel alone, without its shadow).
    void setGrowth(int maxHeight);
    // The panel's height without the room kept for its shadow.
    int panelHeight() const;
    // Not editable: read-only but still selectable, drawn at 0.6, and Return does nothing at all.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // An input method is composing text in the editor (its marked text is not the text yet).
    bool isComposing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitPlaceholder();
    void fitHeight();

    QPlainTextEdit *m_edit;
    QString m_placeholder;
    int m_minHeight;
    int m_maxHeight = 0; // 0: no growth
    QMargins m_insets{14, 6, 14, 6};
    bool m_editable = true;
    bool m_repeatedReturnSubmits = false;
    std::function<void()> m_submitOnEnter;
};

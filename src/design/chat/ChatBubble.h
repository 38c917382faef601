#pragma once

#include <QString>
#include <QWidget>

class QTextEdit;
class QVBoxLayout;

// One message of a chat: its text in a bubble on the speaker's side (the student's own on the right
// in the accent colour, the other party's on the left), with what the area adds above or below it
// (a name, a time, a button) on the same side. The column is at most `maxWidth` wide; the bubble is
// as wide as its longest line within it and narrows with a narrower chat. The text is shown as it
// is, never as markup unless the owner asks for inline markup, and can be selected with the mouse; no caret blinks in
// it.
class ChatBubble : public QWidget
{
    Q_OBJECT

public:
    // `spacing`: between the bubble and what stands above and below it.
    ChatBubble(bool mine, int maxWidth, int spacing, QWidget *parent = nullptr);

    bool isMine() const { return m_mine; }
    QString text() const { return m_textValue; }
    void setText(const QString &text);
    // The text's inline markup (strong, emphasis, code, links) styled, as Prose reads it; line
    // breaks stay. Only web links open, in the browser.
    void setInlineMarkup(const QString &text);
    bool showsMarkup() const { return m_markup; }
    // The widest the column may be; the bubble's lines wrap within it.
    void setMaxWidth(int maxWidth);
    // The text's face; 13.5-point body text unless the owner asks for another.
    void setTextFont(const QFont &font);
    // The height the bubble takes in a row `width` wide, with what stands above and below it, as
    // its layout will give it: a list that places its rows itself knows a row's height before the
    // row has been laid out.
    int heightAt(int width) const;

    QTextEdit *textView() const { return m_text; }
    // The filled outline around the text.
    QWidget *bubble() const { return m_bubble; }
    // Whatever stands above, the bubble and whatever stands below, on the speaker's side.
    QWidget *column() const { return m_column; }

    // Puts `widget` above the bubble, after what is there already; on the speaker's side.
    void addAbove(QWidget *widget);
    // Puts `widget` below the bubble, after what is there already; on the speaker's side.
    void addBelow(QWidget *widget);

private:
    bool m_mine;
    bool m_markup = false;
    QString m_textValue;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QWidget *m_bubble;
    QTextEdit *m_text;
};

#pragma once

#include "design/PillTextEditor.h"

#include <functional>
#include <memory>

class DMSpellHighlighter;
class DMSpelling;

// The message field of a conversation's composer and of the new-message sheet: one line of 46
// points that grows with the text up to 160 and then scrolls; Return sends (held down, each
// repeat asks again and none breaks the line), Shift+Return breaks the line, and Return while an
// input method composes is the input method's. While sending is
// not possible it stays readable and selectable, dimmed, and Return does nothing. Misspelt words
// in Latin script are underlined as they are typed.
class DMMessageEditor : public PillTextEditor
{
    Q_OBJECT

public:
    static constexpr int minHeight = 46;
    static constexpr int maxHeight = 160;

    DMMessageEditor(const QString &placeholder, std::function<void()> onSubmit, QWidget *parent = nullptr);

    void setSendable(bool sendable) { setEditable(sendable); }
    // Takes the keyboard focus once, when first shown in a window.
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    // The dictionary the text is checked against as it is typed; the process's own unless the
    // owner hands another.
    void setSpelling(std::shared_ptr<DMSpelling> spelling);

protected:
    void showEvent(QShowEvent *event) override;

private:
    DMSpellHighlighter *m_spellHighlighter;
    bool m_autofocus = false;
    bool m_focusTaken = false;
};

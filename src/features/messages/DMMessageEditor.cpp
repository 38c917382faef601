#include "features/messages/DMMessageEditor.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "features/messages/DMSpellHighlighter.h"
#include "features/messages/DMSpelling.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

DMMessageEditor::DMMessageEditor(const QString &placeholder, std::function<void()> onSubmit, QWidget *parent)
    : PillTextEditor(placeholder, minHeight, std::move(onSubmit), parent)
    , m_spellHighlighter(nullptr)
{
    setObjectName(QStringLiteral("dmMessageEditor"));
    // The insets carry all of the text's distance from the panel: one line is 46 points high.
    editor()->document()->setDocumentMargin(0);
    setTextLook(OrganicFont::body(14), QMargins(18, 13, 18, 13));
    QPalette palette = editor()->palette();
    palette.setColor(QPalette::Text, Organic::text);
    editor()->setPalette(palette);
    setCaretColor(Organic::accent);
    editor()->setAccessibleName(QStringLiteral("输入消息"));
    setGrowth(maxHeight);
    // Return is always the send key here: held down, it asks again rather than breaking lines.
    setRepeatedReturnSubmits(true);
    m_spellHighlighter = new DMSpellHighlighter(editor()->document(), DMSpelling::shared());
}

void DMMessageEditor::setSpelling(std::shared_ptr<DMSpelling> spelling)
{
    m_spellHighlighter->setSpelling(std::move(spelling));
}

void DMMessageEditor::showEvent(QShowEvent *event)
{
    PillTextEditor::showEvent(event);
    if (!m_autofocus || m_focusTaken)
        return;
    m_focusTaken = true;
    // After the window has settled, so the focus lands in it.
    QPointer<QPlainTextEdit> edit = editor();
    QTimer::singleShot(0, this, [edit] {
        if (edit && edit->window()->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

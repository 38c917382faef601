#include "design/PillTextEditor.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"
#include "design/text/ReadOnlyText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

OrganicSurface editorSurface()
{
    return {Organic::neutral100, Qt::transparent, 0, PillTextEditor::cornerRadius, Organic::shadowSm};
}

// The editor itself. Qt draws the insertion point in its painter's own colour; given a colour of
// the owner's, this one hides Qt's and draws its own, blinking as the desktop says.
class PillPlainTextEdit final : public QPlainTextEdit
{
public:
    PillPlainTextEdit()
    {
        m_blink.callOnTimeout(this, [this] {
            m_caretOn = !m_caretOn;
            viewport()->update();
        });
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, &PillPlainTextEdit::restartBlink);
    }

    void setCaretColor(const QColor &color)
    {
        m_caretColor = color;
        setCursorWidth(color.isValid() ? 0 : 1);
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPlainTextEdit::paintEvent(event);
        const bool caretShown =
            hasFocus() && m_caretOn && (!isReadOnly() || textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
        if (!m_caretColor.isValid() || !caretShown)
            return;
        QRect caret = cursorRect();
        caret.setWidth(1);
        QPainter painter(viewport());
        painter.fillRect(caret, m_caretColor);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusInEvent(event);
        restartBlink();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        m_blink.stop();
        viewport()->update();
    }

private:
    // Shown at once after every move, then blinking; steady when the desktop asks for no blink.
    void restartBlink()
    {
        if (!m_caretColor.isValid())
            return;
        m_caretOn = true;
        const int flash = QApplication::cursorFlashTime();
        if (hasFocus() && flash > 0)
            m_blink.start(flash / 2);
        else
            m_blink.stop();
        viewport()->update();
    }

    QColor m_caretColor;
    QTimer m_blink;
    bool m_caretOn = true;
};

} // namespace

PillTextEditor::PillTextEditor(const QString &placeholder, int minHeight, std::function<void()> submitOnEnter,
                               QWidget *parent)
    : QWidget(parent)
    , m_edit(new PillPlainTextEdit)
    , m_minHeight(minHeight)
    , m_submitOnEnter(std::move(submitOnEnter))
{
    const QMargins room = OrganicShadow::margins(editorSurface().shadow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(room.left() + m_insets.left(), room.top() + m_insets.top(),
                               room.right() + m_insets.right(), room.bottom() + m_insets.bottom());
    layout->addWidget(m_edit);

    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(OrganicFont::body(13.5, QFont::Normal));
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel shows through: the editor draws no background of its own.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, Organic::neutral500);
    m_edit->setPalette(palette);
    m_edit->viewport()->setAutoFillBackground(false);
    setPlaceholder(placeholder);
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
    ReadOnlyText::refuseZoom(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textChanged(m_edit->toPlainText()); });
    // Wrapping changes with the width as well as with the text.
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &PillTextEditor::fitHeight);
    setFocusProxy(m_edit);

    setMinimumHeight(m_minHeight + room.top() + room.bottom());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

PillTextEditor::~PillTextEditor()
{
    // The editor outlives this part of the panel: QWidget deletes its children later, and a
    // focused one still lays its text out (and reports a new size) while it goes.
    m_edit->disconnect(this);
    m_edit->document()->documentLayout()->disconnect(this);
}

QString PillTextEditor::text() const
{
    return m_edit->toPlainText();
}

void PillTextEditor::setText(const QString &text)
{
    if (text == m_edit->toPlainText())
        return;
    m_edit->setPlainText(text);
    // What comes back into the editor (a kept draft, a suggestion) is what the student goes on
    // with: typing continues after its last character, not before its first.
    m_edit->moveCursor(QTextCursor::End);
}

void PillTextEditor::insertAtStart(const QString &text)
{
    if (text.isEmpty())
        return;
    // An edit through a cursor of its own, where setText() would move the caret to the end and
    // forget the undo: the editor's cursor, at or after the start, moves along with its text.
    QTextCursor start(m_edit->document());
    start.beginEditBlock();
    start.insertText(text);
    start.endEditBlock();
}

void PillTextEditor::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    fitPlaceholder();
    m_edit->setAccessibleName(placeholder);
}

void PillTextEditor::fitPlaceholder()
{
    // The editor wraps its placeholder and the pill shows one line of it: a placeholder wider than
    // the pill ends in an ellipsis instead of a cut second line.
    const qreal margin = m_edit->document()->documentMargin();
    const int room = m_edit->viewport()->width() - int(std::ceil(2 * margin)) - 1;
    m_edit->setPlaceholderText(room > 0 ? QFontMetrics(m_edit->font()).elidedText(m_placeholder, Qt::ElideRight, room)
                                        : m_placeholder);
}

void PillTextEditor::setTextLook(const QFont &font, const QMargins &insets)
{
    m_insets = insets;
    m_edit->setFont(font);
    const QMargins room = OrganicShadow::margins(editorSurface().shadow);
    layout()->setContentsMargins(room.left() + insets.left(), room.top() + insets.top(), room.right() + insets.right(),
                                 room.bottom() + insets.bottom());
    fitPlaceholder();
    fitHeight();
}

void PillTextEditor::setGrowth(int maxHeight)
{
    m_maxHeight = maxHeight;
    fitHeight();
}

int PillTextEditor::panelHeight() const
{
    const QMargins room = OrganicShadow::margins(editorSurface().shadow);
    return height() - room.top() - room.bottom();
}

void PillTextEditor::fitHeight()
{
    if (m_maxHeight <= 0)
        return;
    const qreal lines = std::max<qreal>(1, m_edit->document()->documentLayout()->documentSize().height());
    const qreal text = lines * QFontMetricsF(m_edit->font()).lineSpacing() + 2 * m_edit->document()->documentMargin() +
                       2 * m_edit->frameWidth();
    const int wanted = int(std::ceil(text)) + m_insets.top() + m_insets.bottom();
    const int panel = std::clamp(wanted, m_minHeight, std::max(m_minHeight, m_maxHeight));
    // Below the limit the panel holds every line: a scroller there would only mark the rounding
    // of a line's height.
    m_edit->setVerticalScrollBarPolicy(wanted > panel ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const QMargins room = OrganicShadow::margins(editorSurface().shadow);
    setFixedHeight(panel + room.top() + room.bottom());
}

void PillTextEditor::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    m_edit->setReadOnly(!editable);
    if (!editable)
        m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (editable) {
        setGraphicsEffect(nullptr);
    } else {
        auto *dimmed = new QGraphicsOpacityEffect(this);
        dimmed->setOpacity(0.6);
        setGraphicsEffect(dimmed);
    }
}

void PillTextEditor::setCaretColor(const QColor &color)
{
    static_cast<PillPlainTextEdit *>(m_edit)->setCaretColor(color);
}

void PillTextEditor::setSubmitOnEnter(std::function<void()> submitOnEnter)
{
    m_submitOnEnter = std::move(submitOnEnter);
}

QSize PillTextEditor::sizeHint() const
{
    const QMargins room = OrganicShadow::margins(editorSurface().shadow);
    return {240, m_minHeight + room.top() + room.bottom()};
}

QSize PillTextEditor::minimumSizeHint() const
{
    return sizeHint();
}

bool PillTextEditor::isComposing() const
{
    const QTextLayout *layout = m_edit->textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

bool PillTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit->viewport() && event->type() == QEvent::Resize)
        fitPlaceholder();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Not editable, Return does nothing at all; while composing, it is the input method's.
        if (isReturn && (!m_editable || isComposing()))
            return true;
        if (isReturn && m_submitOnEnter && (!key->isAutoRepeat() || m_repeatedReturnSubmits) &&
            !key->modifiers().testFlag(Qt::ShiftModifier) && !isComposing()) {
            m_submitOnEnter();
            return true;
        }
        // Shift+Return would insert Qt's line separator; a plain line break keeps the text plain.
        if (isReturn && !isComposing()) {
            m_edit->textCursor().insertText(QStringLiteral("\n"));
            m_edit->ensureCursorVisible();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PillTextEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    editorSurface().paint(painter, QRectF(rect()).marginsRemoved(OrganicShadow::margins(editorSurface().shadow)));
}

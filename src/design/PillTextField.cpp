/*
 * A single-line field built from a QLineEdit and an optional symbol label in a row over a capsule
 * this widget paints, with room kept around the capsule for its shadow. The widget filters its
 * line edit's events: input-method events track whether a composition is under way, and Return
 * outside one is taken from shortcuts and the line edit, emitting returnPressed and running the
 * submit action. The line edit's text changes are passed on as this widget's textChanged.
 */
#include "design/PillTextField.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

// The one description of the capsule, used both for the shadow room in the constructor and for
// painting, so the layout's room and the painted shadow agree.
OrganicSurface fieldSurface()
{
    return {Organic::neutral100, Qt::transparent, 0, OrganicSurface::capsule, Organic::shadowSm};
}

} // namespace

PillTextField::PillTextField(const QString &placeholder, const std::optional<QString> &symbol, std::optional<int> width,
                             std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel)
    , m_edit(new QLineEdit)
    , m_onSubmit(std::move(onSubmit))
{
    const QMargins room = OrganicShadow::margins(fieldSurface().shadow);
    auto *row = new QHBoxLayout(this);
    // Each side gets the shadow room plus 18 points of padding inside the capsule; top and bottom
    // get only the shadow room, since both children are centred vertically.
    row->setContentsMargins(room.left() + 18, room.top(), room.right() + 18, room.bottom());
    row->setSpacing(10);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    m_edit->setFrame(false);
    m_edit->setFont(OrganicFont::body(13.5, QFont::Normal));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_edit->palette();
    // A transparent base lets the capsule painted by this widget show through the line edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &PillTextField::textChanged);
    // Focusing the field focuses the line edit, so tab order and setFocus reach the text.
    setFocusProxy(m_edit);

    // The capsule is 44 high plus the shadow room above and below; a given width likewise becomes
    // width plus left and right room, e.g. 200 plus both side margins.
    setFixedHeight(height + room.top() + room.bottom());
    if (width)
        setFixedWidth(*width + room.left() + room.right());
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSymbol(symbol);
}

QString PillTextField::text() const
{
    return m_edit->text();
}

void PillTextField::setText(const QString &text)
{
    // An equal text is not set again, so the line edit keeps its caret and selection.
    if (text != m_edit->text())
        m_edit->setText(text);
}

void PillTextField::setPlaceholder(const QString &placeholder)
{
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
}

void PillTextField::setSymbol(const std::optional<QString> &symbol)
{
    m_symbolName = symbol;
    m_symbol->setVisible(symbol.has_value());
    if (symbol)
        m_symbol->setPixmap(OrganicIcon::pixmap(*symbol, 14, Organic::neutral500, devicePixelRatioF()));
}

void PillTextField::setOnSubmit(std::function<void()> onSubmit)
{
    m_onSubmit = std::move(onSubmit);
}

bool PillTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethod) {
        // A non-empty preedit means the input method holds marked text; an empty one (committed or
        // cancelled) ends the composition and gives Return back to the field.
        m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Claimed before any shortcut of the window sees it, so a window-wide Return (a sheet's
        // save) never fires from inside the field.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_composing) {
            // Accepting the override tells Qt the focused widget wants this key, so it arrives as
            // a key press rather than firing a shortcut.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_composing) {
            Q_EMIT returnPressed();
            if (m_onSubmit)
                m_onSubmit();
            // Returning true keeps the press from the line edit and from its parents, so no dialog
            // default button reacts to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PillTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The capsule fills the rectangle left after the shadow room, the same room the layout keeps
    // around the row.
    fieldSurface().paint(painter, QRectF(rect()).marginsRemoved(OrganicShadow::margins(fieldSurface().shadow)));
}

/*
 * A labelled single-line entry drawn as a capsule whose ring follows focus. An event filter sees
 * the entry's focus events and runs an animation from the current progress to 1 or back to 0. Each
 * step of the animation calls setProgress, which recolours the symbol and repaints the row.
 * FieldRow reads ringColor and ringWidth from that same progress when it paints. Return and Enter
 * stay inside the field and call the submit callback.
 */
#include "features/account/AuthField.h"

#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The capsule behind the entry, with the ring over it.
class AuthField::FieldRow : public QWidget
{
public:
    explicit FieldRow(AuthField *field)
        : QWidget(field)
        , m_field(field)
    {
        // At 46 high, the capsule is 44.5 high with a radius of 22.25 at rest, and 44 high with a
        // radius of 22 when focused.
        setFixedHeight(46);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = m_field->ringWidth();
        // Inset by half the pen width, so the stroke, which is centred on the path, stays inside
        // the widget.
        const QRectF capsule = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const qreal radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::bg);
        // Filled first, then stroked with no brush, so the ring lies over the edge of the fill.
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setPen(QPen(m_field->ringColor(), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
    }

private:
    AuthField *m_field;
};

AuthField::AuthField(const QString &label, const QString &placeholder, const std::optional<QString> &symbol,
                     bool secure, const std::optional<QString> &hint, std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbol)
    , m_onSubmit(std::move(onSubmit))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Eyebrow(label, Organic::neutral700));

    m_row = new FieldRow(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(10);
    // The symbol label exists only when a symbol name was given; setProgress checks both before
    // drawing it.
    if (symbol) {
        m_symbol = new QLabel;
        m_symbol->setFixedSize(16, 16);
        row->addWidget(m_symbol);
    }
    m_entry = new QLineEdit;
    m_entry->setFrame(false);
    m_entry->setPlaceholderText(placeholder);
    m_entry->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    m_entry->setFont(OrganicFont::body(14));
    m_entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The entry draws no frame or background of its own; the capsule behind it provides both.
    m_entry->setStyleSheet(
        QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}").arg(Organic::text.name()));
    // The filter lets this widget see the entry's focus and key events before the entry handles
    // them.
    m_entry->installEventFilter(this);
    row->addWidget(m_entry, 1);
    column->addWidget(m_row);
    // Focus given to the field goes to the entry, which then gets the FocusIn that the filter
    // watches.
    setFocusProxy(m_entry);

    if (hint) {
        column->addWidget(plainLabel(*hint, OrganicFont::body(11.5), Organic::neutral600, true));
    }

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(focusDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    // Passes the entry's edits on as this widget's own textChanged signal.
    connect(m_entry, &QLineEdit::textChanged, this, &AuthField::textChanged);
    // Draws the resting state at once, before any focus: a grey ring 1.5 wide and, if there is
    // one, the symbol in its resting colour.
    setProgress(0);
}

QString AuthField::text() const
{
    return m_entry->text();
}

void AuthField::setText(const QString &text)
{
    m_entry->setText(text);
}

QColor AuthField::ringColor() const
{
    // Progress 0 gives neutral300 and 1 gives the accent; halfway through the animation the colour
    // is their mix at 0.5.
    return Organic::mix(Organic::neutral300, Organic::accent, m_progress);
}

qreal AuthField::ringWidth() const
{
    // Grows from 1.5 at rest to 2.0 when focused, so progress 0.5 gives 1.75.
    return 1.5 + 0.5 * m_progress;
}

QColor AuthField::symbolColor() const
{
    return Organic::mix(Organic::neutral500, Organic::accent700, m_progress);
}

bool AuthField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setFocused(true);
            break;
        case QEvent::FocusOut:
            setFocused(false);
            break;
        case QEvent::ShortcutOverride: {
            // Claimed before the window's shortcuts see it: a sheet's Return shortcut must not
            // take the key from the field.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return belongs to the field: it never reaches a dialog's default button.
                if (m_onSubmit && !key->isAutoRepeat())
                    m_onSubmit();
                // Return is consumed either way, so with no callback it does nothing at all.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AuthField::setFocused(bool focused)
{
    // A repeated focus event changes nothing and does not restart the animation.
    if (m_focused == focused)
        return;
    m_focused = focused;
    m_animation->stop();
    // Starts from the current progress rather than from 0 or 1, so a focus change in mid-animation
    // turns back from where the ring is.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(focused ? 1.0 : 0.0);
    m_animation->start();
}

void AuthField::setProgress(qreal progress)
{
    m_progress = progress;
    // Only a field built with a symbol has a label to redraw. The pixmap is made at the widget's
    // pixel ratio so it stays sharp.
    if (m_symbol && m_symbolName)
        m_symbol->setPixmap(OrganicIcon::pixmap(*m_symbolName, 16, symbolColor(), devicePixelRatioF()));
    m_row->update();
}

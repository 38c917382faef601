/*
 * Shows a centred, word-wrapped title and detail in one padded column. setDetail hides the detail
 * label when its text is empty. kept() finds an EmptyState that is already shown, either the
 * widget itself or a direct child, and gives it new text instead of building another.
 */
#include "design/EmptyState.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *centredLabel(const QFont &font, const QColor &color)
{
    auto *label = new QLabel;
    // Plain text, so caller strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

EmptyState::EmptyState(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_title(centredLabel(OrganicFont::heading(20), Organic::text))
    , m_detail(centredLabel(OrganicFont::body(TextSize::body, QFont::Normal), Organic::neutral600))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, 44, Space::xl, 44);
    column->setSpacing(Space::s);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    // Expands horizontally to fill the screen's width, so the centred text sits in the middle of
    // it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTitle(title);
    setDetail(detail);
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EmptyState::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    // An empty detail removes the line and its spacing from the column.
    m_detail->setVisible(!detail.isEmpty());
}

EmptyState *EmptyState::kept(QWidget *shown, const QString &title, const QString &detail)
{
    if (!shown)
        return nullptr;
    auto *empty = qobject_cast<EmptyState *>(shown);
    // Only direct children are searched, so an EmptyState nested deeper inside another widget is
    // never taken.
    if (!empty)
        empty = shown->findChild<EmptyState *>(QString(), Qt::FindDirectChildrenOnly);
    if (empty) {
        empty->setTitle(title);
        empty->setDetail(detail);
    }
    return empty;
}

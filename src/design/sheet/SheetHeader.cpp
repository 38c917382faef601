/*
 * Lays out a title column, with an optional subtitle, beside a round close button. The button and
 * a window-wide Esc shortcut both call the same onClose callback.
 */
#include "design/sheet/SheetHeader.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include <memory>

SheetHeader::SheetHeader(const QString &title, const std::optional<QString> &subtitle, std::function<void()> onClose,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(plainLabel(title, OrganicFont::heading(26), Organic::text, true));
    if (subtitle)
        column->addWidget(plainLabel(*subtitle, OrganicFont::body(13), Organic::neutral700, true));
    // Stretch 1 gives the column all the spare width, so the button keeps its size at the trailing
    // edge.
    row->addLayout(column, 1);
    m_close = new RoundIconButton(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm,
                                  QStringLiteral("关闭"));
    row->addWidget(m_close, 0, Qt::AlignTop);
    // Both lambdas share this one copy of the callback through the shared pointer.
    auto close = std::make_shared<std::function<void()>>(std::move(onClose));
    connect(m_close, &QAbstractButton::clicked, this, [close] {
        // An empty callback makes the button do nothing.
        if (*close)
            (*close)();
    });
    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The window context makes Esc fire anywhere in the header's window, not only while the header
    // has focus.
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, [close] {
        if (*close)
            (*close)();
    });
}

SheetHeader *SheetHeader::atTop(const QString &title, const std::optional<QString> &subtitle,
                                std::function<void()> onClose, int bottom)
{
    auto *header = new SheetHeader(title, subtitle, std::move(onClose));
    // Margins of 32 at the left, 28 at the top and right, and `bottom` below, on the row layout
    // the constructor made.
    header->layout()->setContentsMargins(32, 28, 28, bottom);
    return header;
}

/*
 * Builds a window-modal message box with a destructive confirm button and a cancel button, opens
 * it without blocking and returns it; the callback is wired only to the confirm button's clicked
 * signal.
 */
#include "design/ConfirmBox.h"

#include <QPushButton>

QMessageBox *askToConfirm(QWidget *parent, const Confirmation &confirmation, std::function<void()> confirmed)
{
    auto *box =
        new QMessageBox(confirmation.icon, confirmation.title, confirmation.text, QMessageBox::NoButton, parent);
    box->setObjectName(confirmation.objectName);
    if (!confirmation.informativeText.isEmpty())
        box->setInformativeText(confirmation.informativeText);
    // Plain text, so the title and question are never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *confirm = box->addButton(confirmation.confirmText, QMessageBox::DestructiveRole);
    confirm->setObjectName(confirmation.confirmObjectName);
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(confirmation.cancelObjectName);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // With the box as context, the connection ends when the box deletes itself on close.
    QObject::connect(confirm, &QAbstractButton::clicked, box, std::move(confirmed));
    // open() returns at once, unlike exec(), so the caller is not blocked while the box waits for
    // an answer.
    box->open();
    return box;
}

#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// A question before something that cannot be undone (deleting, disconnecting, signing out):
// window-modal over its parent, plain text, "取消" the default and Escape's button, so a stray
// Return or Escape never does the harmful thing.
struct Confirmation
{
    QString title;           // the window's title
    QString text;            // the question, or the explanation when `informativeText` is empty
    QString informativeText; // under the question, when there is one
    QString confirmText;     // the destructive button
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString objectName;        // the box's
    QString confirmObjectName; // the destructive button's
    QString cancelObjectName;  // "取消"'s
};

// Opens the box (it deletes itself when closed) and runs `confirmed` when the destructive button
// is chosen. Returned so the caller can keep one box open at a time.
QMessageBox *askToConfirm(QWidget *parent, const Confirmation &confirmation, std::function<void()> confirmed);

/*
 * Two helpers that swap a screen's body: renewBody retires the old widget and builds an empty one,
 * and showBody places it once filled, in that order, with the same slot.
 */
#include "design/ScreenBody.h"

#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *renewBody(QVBoxLayout *slot, QWidget *&body)
{
    if (body) {
        slot->removeWidget(body);
        body->hide();
        body->deleteLater();
    }
    body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void showBody(QVBoxLayout *slot, QWidget *body)
{
    slot->addWidget(body);
    body->show();
}

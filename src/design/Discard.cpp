#include "design/Discard.h"

#include <QLayout>
#include <QWidget>

void discardWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // Leaving its parent takes it out of whichever of the parent's layouts holds it, too.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discardWidget(widget);
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

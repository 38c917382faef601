/*
 * Hides chosen widgets from assistive technology. Each widget is marked with a dynamic property,
 * and an accessibility factory, installed once, gives marked widgets an interface that reports
 * itself invisible and has no text.
 */
#include "design/AccessibleHidden.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char hiddenFromAccessibilityProperty[] = "orvaneHiddenFromAccessibility";

class HiddenAccessible : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text) const override { return QString(); }
};

QAccessibleInterface *hiddenAccessible(const QString &, QObject *object)
{
    // Returning null for every other object leaves it to the other factories and to Qt's defaults.
    if (object && object->isWidgetType() && object->property(hiddenFromAccessibilityProperty).toBool())
        return new HiddenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void hideFromAccessibility(QWidget *widget)
{
    // The comma expression runs installFactory only once, through the initialisation of the
    // static.
    static const bool installed = (QAccessible::installFactory(hiddenAccessible), true);
    Q_UNUSED(installed);
    widget->setProperty(hiddenFromAccessibilityProperty, true);
    // A label asks for its interface as soon as its text is set: one made before now is replaced.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    // The query may already have gone through the factory and returned a HiddenAccessible; only an
    // older, plain interface is deleted, so the next query builds the hidden one.
    if (made && !dynamic_cast<HiddenAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

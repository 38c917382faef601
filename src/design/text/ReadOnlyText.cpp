#include "design/text/ReadOnlyText.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>

namespace {

class TypeKeeper final : public QObject
{
public:
    TypeKeeper(QAbstractScrollArea *view, bool inPage)
        : QObject(view)
        , m_view(view)
        , m_inPage(inPage)
    {
        // The wheel reaches the viewport first; the font change reaches the view.
        view->viewport()->installEventFilter(this);
        if (inPage)
            view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view)
            // The text views answer it by putting the widget's font in the document's place. The
            // widget's own font still changes, so the owner never measures with it.
            return event->type() == QEvent::FontChange;
        if (event->type() != QEvent::Wheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (m_inPage) {
            // Left untaken, the wheel goes up the parents to the page's scroll area.
            wheel->ignore();
            return true;
        }
        if (!wheel->modifiers().testFlag(Qt::ControlModifier) || !m_view->property("readOnly").toBool())
            return false;
        QWheelEvent plain(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                          wheel->buttons(), wheel->modifiers() & ~Qt::ControlModifier, wheel->phase(),
                          wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(watched, &plain);
        wheel->setAccepted(plain.isAccepted());
        return true;
    }

private:
    QAbstractScrollArea *m_view;
    bool m_inPage;
};

} // namespace

namespace ReadOnlyText {

void keepTypeInPage(QAbstractScrollArea *view)
{
    new TypeKeeper(view, true);
}

void refuseZoom(QAbstractScrollArea *view)
{
    new TypeKeeper(view, false);
}

} // namespace ReadOnlyText

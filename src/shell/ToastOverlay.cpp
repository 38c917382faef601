#include "shell/ToastOverlay.h"

#include "app/ReduceMotion.h"
#include "app/Toasts.h"
#include "design/ToastView.h"

#include <QEvent>
#include <QWidget>

ToastOverlay::ToastOverlay(Toasts &toasts, QWidget *host, std::function<bool()> claims)
    : QObject(host)
    , m_toasts(toasts)
    , m_host(host)
    , m_claims(std::move(claims))
{
    host->installEventFilter(this);
    connect(&m_toasts, &Toasts::changed, this, &ToastOverlay::follow);
}

ToastView *ToastOverlay::view()
{
    // Made for the first line: most starts show none, and a window's first frame need not wait
    // for a bubble it does not show.
    if (!m_view) {
        m_view = new ToastView(QString(), m_host);
        m_view->hide();
    }
    return m_view;
}

void ToastOverlay::raise()
{
    if (m_view)
        m_view->raise();
}

void ToastOverlay::follow()
{
    const auto &text = m_toasts.text();
    if (text && m_claims()) {
        ToastView *shown = view();
        shown->setText(*text);
        place();
        shown->show();
        shown->raise();
        shown->setAnimated(!ReduceMotion::isOn());
        shown->present();
    } else if (m_view && m_view->isPresented()) {
        m_view->setAnimated(!ReduceMotion::isOn());
        m_view->dismiss();
    }
}

void ToastOverlay::place()
{
    // At most 480 wide, centred, its bubble 28 above the bottom edge; the shadow room may overhang.
    const QMargins room = m_view->shadowRoom();
    const int bubbleWidth = std::min(480, std::max(0, m_view->sizeHint().width() - room.left() - room.right()));
    const int width = bubbleWidth + room.left() + room.right();
    const int height = m_view->heightForWidth(width);
    const int bubbleHeight = height - room.top() - room.bottom();
    m_view->setGeometry((m_host->width() - width) / 2, m_host->height() - 28 - bubbleHeight - room.top(), width,
                        height);
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_view && m_view->isVisible())
        place();
    return QObject::eventFilter(watched, event);
}

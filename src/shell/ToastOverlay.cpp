#include "shell/ToastOverlay.h"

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
    m_view = new ToastView(QString(), host);
    m_view->hide();
    host->installEventFilter(this);
    connect(&m_toasts, &Toasts::changed, this, &ToastOverlay::follow);
}

void ToastOverlay::raise()
{
    m_view->raise();
}

void ToastOverlay::follow()
{
    const auto &text = m_toasts.text();
    if (text && m_claims()) {
        m_view->setText(*text);
        place();
        m_view->show();
        m_view->raise();
        m_view->present();
    } else if (m_view->isPresented()) {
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
    if (watched == m_host && event->type() == QEvent::Resize && m_view->isVisible())
        place();
    return QObject::eventFilter(watched, event);
}

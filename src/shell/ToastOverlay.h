#pragma once

#include <QObject>

#include <functional>

class QWidget;
class Toasts;
class ToastView;

// The application's toast over one window's content. Each window the student works in carries
// one; `claims` says whether that window is the one the student is looking at when a line
// arrives. The line shows there only, and leaves any other window that still showed the last.
class ToastOverlay : public QObject
{
    Q_OBJECT

public:
    ToastOverlay(Toasts &toasts, QWidget *host, std::function<bool()> claims);

    // The bubble, made when it is first needed.
    ToastView *view();
    // Above the host's other children again, after the host put a new screen over it.
    void raise();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void place();

    Toasts &m_toasts;
    QWidget *m_host;
    std::function<bool()> m_claims;
    ToastView *m_view = nullptr;
};

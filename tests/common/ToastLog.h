#pragma once

#include "app/Toasts.h"
#include "common/TextLog.h"

// Every text the application's toasts have shown, in order. A toast goes after its time, which a
// busy machine may let pass before the test looks. Below the app, NoticeLog reads the session's
// notices, which the app shows.
class ToastLog : public TextLog
{
public:
    explicit ToastLog(Toasts &toasts)
    {
        QObject::connect(&toasts, &Toasts::changed, &m_context, [this, &toasts] {
            if (toasts.text())
                record(*toasts.text());
        });
    }
};

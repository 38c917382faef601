#pragma once

#include "common/TextLog.h"
#include "network/Session.h"

// Every notice the session has given, in order: what the app shows as toasts, read below the app
// where no toasts exist.
class NoticeLog : public TextLog
{
public:
    explicit NoticeLog(Session &session)
    {
        QObject::connect(&session, &Session::notice, &m_context, [this](const QString &text) { record(text); });
    }
};

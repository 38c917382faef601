#pragma once

#include "support/AppBus.h"

#include <QObject>

#include <optional>

// A value an area keeps in memory between visits of its screens (a last answer, a draft). It
// belongs to the signed-in account, so the signed-out signal empties it; the area adds no line
// to the shell for that.
template<class T> class KeptState
{
public:
    KeptState()
    {
        m_clearing = QObject::connect(&AppBus::instance(), &AppBus::signedOut, [this] { m_value.reset(); });
    }
    ~KeptState() { QObject::disconnect(m_clearing); }
    KeptState(const KeptState &) = delete;
    KeptState &operator=(const KeptState &) = delete;

    std::optional<T> &value() { return m_value; }

private:
    std::optional<T> m_value;
    QMetaObject::Connection m_clearing;
};

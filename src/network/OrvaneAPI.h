#pragma once

// What every service call stands on. The calls themselves live in two kinds of places:
//   - network/OrvaneAPI/<Group>.h, all in namespace OrvaneAPI: the calls the app, the shell, the
//     network layer or more than one area use, and those whose area is not built yet;
//   - features/<area>/<Area>API.h: the calls only that area uses.
// Either way a call is a pure builder in `Endpoints` that turns its arguments into one Endpoint,
// plus the call of the same name that sends it through APIClient::shared() and hands back the
// decoded answer. Every failure (APIError, OperationCancelled) reaches the caller unchanged;
// nothing here catches, retries or shows.
//
// Ids and other texts that land in a path go in as one percent-encoded segment each
// (Endpoint::segment); an empty one, "." or ".." can be no segment, so the builder throws
// APIError::server(0, "invalid_path_id") and the call's task fails with it before anything is
// sent (withPathId below). Coroutine parameters are taken by value: a task may outlive the
// caller's arguments.

#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace OrvaneAPI {

// The two request timeouts, in seconds: long calls wait for work the service does while the
// client waits (a Moodle login, starting an agent thread, finishing uploads).
inline constexpr double ordinaryTimeout = 30;
inline constexpr double longTimeout = 120;

inline const QString getMethod = QStringLiteral("GET");
inline const QString postMethod = QStringLiteral("POST");
inline const QString putMethod = QStringLiteral("PUT");
inline const QString patchMethod = QStringLiteral("PATCH");
inline const QString deleteMethod = QStringLiteral("DELETE");

// ---------------------------------------------------------------------------------------------
// Building an endpoint

inline Endpoint makeEndpoint(QString path, const QString &method, double timeout = ordinaryTimeout)
{
    Endpoint built;
    built.path = std::move(path);
    built.method = method;
    built.timeout = timeout;
    return built;
}

// A body that cannot be encoded (a non-finite number) leaves the endpoint without one.
template<class B>
Endpoint makeEndpointWithBody(QString path, const QString &method, const B &body, double timeout = ordinaryTimeout)
{
    Endpoint built = makeEndpoint(std::move(path), method, timeout);
    built.body = encodeBody(body);
    return built;
}

// An optional query value that an empty text leaves out as well.
inline void addIfNotEmpty(std::vector<QueryItem> &query, const QString &name, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        query.push_back({name, *value});
}

// ---------------------------------------------------------------------------------------------
// Sending it. A call with a record answer hands on the client's own task; a list unwraps its
// envelope and a call without a useful answer drops it.

template<class T> QCoro::Task<T> answerOf(Endpoint endpoint)
{
    return APIClient::shared().send<T>(std::move(endpoint));
}

template<class T> QCoro::Task<std::vector<T>> itemsOf(Endpoint endpoint)
{
    auto envelope = co_await APIClient::shared().send<ListEnvelope<T>>(endpoint);
    std::vector<T> items = std::move(envelope.items);
    co_return items;
}

inline QCoro::Task<void> sendIgnoringAnswer(Endpoint endpoint)
{
    co_await APIClient::shared().send(endpoint);
}

inline QCoro::Task<QByteArray> bytesOf(Endpoint endpoint)
{
    return APIClient::shared().data(std::move(endpoint));
}

namespace detail {

template<class T> QCoro::Task<T> failed(APIError error)
{
    throw error;
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return T{};
}

} // namespace detail

// Builds the endpoint of a call that puts an id in its path and hands it to `send` (one of the
// four above). An id that cannot be one segment fails the returned task, as every other failure
// of a call does, rather than throwing out of the call before the caller holds a task (a request
// scope would then never see its call end).
template<class Send, class Build> auto withPathId(Send send, Build build) -> std::invoke_result_t<Send, Endpoint>
{
    using T = typename std::invoke_result_t<Send, Endpoint>::value_type;
    std::optional<Endpoint> built;
    try {
        built.emplace(build());
    } catch (const APIError &refused) {
        return detail::failed<T>(refused);
    }
    return send(std::move(*built));
}

} // namespace OrvaneAPI

#include "features/library/NotebooksStore.h"

#include "features/library/NotebooksAPI.h"

namespace {

LoaderPolicy listPolicy()
{
    LoaderPolicy policy;
    policy.whileLoading = LoaderPolicy::WhileLoading::KeepShown;
    policy.onFailure = LoaderPolicy::OnFailure::ShowFailure;
    // The screen shows no refresh under way.
    policy.quietRefresh = true;
    return policy;
}

} // namespace

NotebooksStore::NotebooksStore(QObject *parent)
    : QObject(parent)
    , m_list([this] { Q_EMIT changed(); }, listPolicy())
{}

NotebooksStore::~NotebooksStore() = default;

QCoro::Task<void> NotebooksStore::load()
{
    QCoro::Task<std::vector<Notebook>> call = m_requests.run(QString(), &NotebooksAPI::notebooks);
    co_await m_list.load(std::move(call));
}

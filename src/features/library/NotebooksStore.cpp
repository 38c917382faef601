/*
 * Loads the notebook list. The call runs inside the store's request scope, and its task goes to
 * the loader, whose callback re-emits changed.
 */
#include "features/library/NotebooksStore.h"

#include "features/library/LibraryListPolicy.h"
#include "features/library/NotebooksAPI.h"

NotebooksStore::NotebooksStore(QObject *parent)
    : QObject(parent)
    , m_list([this] { Q_EMIT changed(); }, libraryListPolicy())
{}

NotebooksStore::~NotebooksStore() = default;

QCoro::Task<void> NotebooksStore::load()
{
    QCoro::Task<std::vector<Notebook>> call = m_requests.run(QString(), &NotebooksAPI::notebooks);
    co_await m_list.load(std::move(call));
}

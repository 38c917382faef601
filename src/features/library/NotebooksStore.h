#pragma once

#include "model/LibraryRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

// The notebook list's store. Loads may overlap (the first showing, the retry, Ctrl+R): only the
// newest applies its outcome. A list on show stays while a reload runs; a failed reload replaces
// it with the failure; a cancelled load changes nothing.
class NotebooksStore : public QObject
{
    Q_OBJECT

public:
    explicit NotebooksStore(QObject *parent = nullptr);
    ~NotebooksStore() override;

    const Loadable<std::vector<Notebook>> &state() const { return m_list.state(); }

    QCoro::Task<void> load();

Q_SIGNALS:
    void changed();

private:
    Loader<std::vector<Notebook>> m_list;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};

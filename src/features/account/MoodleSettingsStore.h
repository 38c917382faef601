#pragma once

#include "model/MoodleRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

class Toasts;

// The Moodle sync settings of a linked account: the link state, the catalogue with the courses the
// service has on record as chosen, and what the sheet edits (ticks, frequency, pause). It re-reads
// the catalogue from Moodle, saves and starts a sync in one action, and unlinks.
//
// Stale results: every load shows "loading" and only the newest load applies anything; a load
// that a newer one replaced, or that was cancelled, publishes nothing (a cancelled one leaves
// "loading"). A load failure replaces even a connection on show. The link state and, for a
// linked account, the course list are one load: the schedule, pause, courses and ticks it
// brings show together with its connection. A re-read or a save that ends after a newer load
// still applies what it got (it is not a load).
//
// A save and an unlink run to their end when the sheet goes: the sheet holds the store as an
// Outliving and those actions keep it. The sheet's own load ends with the sheet (cancelLoad).
class MoodleSettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit MoodleSettingsStore(QObject *parent = nullptr);

    const Loadable<MoodleConnection> &state() const { return m_connection.state(); }
    const std::vector<MoodleCourse> &courses() const { return m_courses; }
    const std::set<QString> &selected() const { return m_selected; }
    const QString &schedule() const { return m_schedule; }
    bool paused() const { return m_paused; }
    bool isSaving() const { return m_saving; }
    bool isRefreshing() const { return m_refreshing; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool needsPolicyLink() const { return m_needsPolicyLink; }

    // The sheet's edits, kept here until a save sends them.
    void setSelected(std::set<QString> selected);
    void setSchedule(const QString &schedule);
    void setPaused(bool paused);

    QCoro::Task<void> load();
    QCoro::Task<void> refreshCatalog();
    // Selection, then frequency and pause, then (unless paused) a sync, each only after the one
    // before succeeded; nothing done is rolled back. True once the settings are saved.
    QCoro::Task<bool> saveAndSync(Toasts &toasts);
    // Unlinks, then loads again. (It hides QObject::disconnect: qualify that one.)
    QCoro::Task<void> disconnect(Toasts &toasts);
    void cancelLoad();

    // The courses the service has chosen: selected and not known to be gone from Moodle.
    static std::set<QString> serviceSelection(const std::vector<MoodleCourse> &courses);

Q_SIGNALS:
    void changed();

private:
    // What one load brings: the link state, and the course list when linked.
    struct Linked
    {
        MoodleConnection connection;
        std::optional<std::vector<MoodleCourse>> courses;
    };

    QCoro::Task<Linked> fetch();
    MoodleConnection adopt(Linked linked);
    void showActionFailure(const std::exception_ptr &failure, const QString &fallback, bool policy);

    Loader<MoodleConnection, Linked> m_connection;
    std::vector<MoodleCourse> m_courses;
    std::set<QString> m_selected;
    QString m_schedule = QStringLiteral("daily");
    bool m_paused = false;
    bool m_saving = false;
    bool m_refreshing = false;
    std::optional<QString> m_errorText;
    bool m_needsPolicyLink = false;
    RequestScope m_requests; // last: aborts a running request first when the store goes
};

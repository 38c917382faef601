#pragma once

#include "model/MoodleRecords.h"
#include "network/RequestBodies.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// The state of linking a Moodle account: the credentials and the separate consent, the test
// that reads the student's courses, the selection, and the connect that stores the link and asks
// for a first sync. Every call to the service runs through this store's request scope.
//
// A connect, once started, runs to its end even when its screen goes: the screen hands the store
// over with abandon() instead of deleting it, and the store deletes itself when the connect has
// ended (the host still hears of the link). Anything else ends with the screen.
class MoodleConnectStore : public QObject
{
    Q_OBJECT

public:
    enum class Stage { Credentials, Courses };

    explicit MoodleConnectStore(std::function<void()> onLinked = {}, QObject *parent = nullptr);
    ~MoodleConnectStore() override;

    Stage stage() const { return m_stage; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    bool sensitiveConsent() const { return m_sensitiveConsent; }
    const std::vector<MoodleCourse> &courses() const { return m_courses; }
    const std::set<QString> &selected() const { return m_selected; }
    bool isWorking() const { return m_working; }
    bool isConnecting() const { return m_connecting; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool showsPolicyLink() const { return m_showPolicyLink; }
    bool primaryEnabled() const;

    void setUsername(const QString &username);
    void setPassword(const QString &password);
    void setSensitiveConsent(bool on);
    void setSelected(const std::set<QString> &selected);

    // Tests the credentials on the first stage; stores the link with the selection on the second.
    void primaryAction();
    // Back to the credentials, keeping the selection until a new test answers.
    void goBack();
    // The screen's goodbye: deletes the store now, or after a running connect has ended.
    void abandon();

Q_SIGNALS:
    void changed();
    // A test answered with courses: the list and its preselection were replaced.
    void coursesChanged();

private:
    QCoro::Task<void> test(QString username, QString password);
    QCoro::Task<void> connectSelection(OrvaneAPI::MoodleConnectBody body);
    void showFailure(const std::exception_ptr &failure);

    std::function<void()> m_onLinked;
    Stage m_stage = Stage::Credentials;
    QString m_username;
    QString m_password;
    bool m_sensitiveConsent = false;
    std::vector<MoodleCourse> m_courses;
    std::set<QString> m_selected;
    bool m_working = false;
    bool m_connecting = false;
    bool m_abandoned = false;
    std::optional<QString> m_errorText;
    bool m_showPolicyLink = false;
    RequestScope m_requests; // last: aborts a running request first when the store goes
};

/*
 * Holds the state of linking a Moodle account and runs its two service calls. Setters update one
 * field and emit changed only on a real change, so screens that echo values back do not loop.
 * primaryAction checks primaryEnabled and the working flag, then either tests the credentials,
 * which fills the courses and moves to the courses stage, or connects the sorted selection, then
 * asks for a sync, clears the password and calls the linked callback. Failures are turned into the
 * error text and policy flag through showFailure, and each path clears m_working and emits changed
 * at its end.
 */
#include "features/account/MoodleConnectStore.h"

#include "app/MoodleCopy.h"
#include "features/account/AccountAPI.h"
#include "network/OrvaneAPI/Moodle.h"
#include "support/AppBus.h"
#include "support/TextTrimming.h"

#include <algorithm>

namespace {

// Passed to MoodleCopy::message as the text to use when the failure yields no message of its own.
const QString failureFallback = QStringLiteral("连接失败，请稍后再试。");

} // namespace

MoodleConnectStore::MoodleConnectStore(std::function<void()> onLinked, QObject *parent)
    : QObject(parent)
    , m_onLinked(std::move(onLinked))
{}

MoodleConnectStore::~MoodleConnectStore() = default;

bool MoodleConnectStore::primaryEnabled() const
{
    if (m_stage == Stage::Credentials)
        return m_sensitiveConsent && !trimmedHorizontally(m_username).isEmpty() && !m_password.isEmpty();
    // The password is cleared once a link is stored; a second connect would send it empty.
    return !m_selected.empty() && !m_password.isEmpty();
}

void MoodleConnectStore::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    m_username = username;
    Q_EMIT changed();
}

void MoodleConnectStore::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void MoodleConnectStore::setSensitiveConsent(bool on)
{
    if (on == m_sensitiveConsent)
        return;
    m_sensitiveConsent = on;
    Q_EMIT changed();
}

void MoodleConnectStore::setSelected(const std::set<QString> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT changed();
}

QCoro::Task<void> MoodleConnectStore::primaryAction()
{
    // The working guard stops a second click from starting a parallel request while one is
    // waiting.
    if (!primaryEnabled() || m_working)
        co_return;
    m_errorText.reset();
    m_showPolicyLink = false;
    m_working = true;
    Q_EMIT changed();
    // The values are copied before any await, so edits made while the request waits do not change
    // what is sent.
    const QString username = trimmedHorizontally(m_username);
    const QString password = m_password;
    if (m_stage == Stage::Credentials) {
        co_await test(username, password);
        co_return;
    }
    // Ids are texts and are ordered as texts; the set already keeps them so.
    std::vector<QString> ids(m_selected.begin(), m_selected.end());
    std::sort(ids.begin(), ids.end());
    m_connecting = true;
    OrvaneAPI::MoodleConnectBody body{username, password, QStringLiteral("daily"), std::move(ids)};
    co_await connectSelection(std::move(body));
}

void MoodleConnectStore::goBack()
{
    if (m_working)
        return;
    m_stage = Stage::Credentials;
    m_errorText.reset();
    m_showPolicyLink = false;
    Q_EMIT changed();
}

void MoodleConnectStore::showFailure(const std::exception_ptr &failure)
{
    m_errorText = MoodleCopy::message(failure, failureFallback);
    // Does not emit changed itself; each caller emits once it has finished updating.
    m_showPolicyLink = MoodleCopy::needsPolicyLink(failure);
}

QCoro::Task<void> MoodleConnectStore::test(QString username, QString password)
{
    std::optional<MoodleTestResult> result;
    std::exception_ptr failure;
    try {
        MoodleTestResult answer =
            co_await m_requests.run(QStringLiteral("test"), &AccountAPI::testMoodle, username, password);
        result = std::move(answer);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // Cleared before any outcome is applied, so the single changed at the end shows the result and
    // an enabled button together.
    m_working = false;
    if (failure) {
        showFailure(failure);
    } else if (!result->ok) {
        m_errorText = result->message.value_or(QStringLiteral("Moodle 用户名或密码无效。"));
    } else if (!result->courses || result->courses->empty()) {
        m_errorText = QStringLiteral("连接成功，但 Moodle 没有返回可选课程。");
    } else {
        m_courses = *result->courses;
        m_selected.clear();
        for (const MoodleCourse &course : m_courses) {
            // A missing archived flag counts as not archived: for A archived, B without the flag
            // and C not archived, the preselection is {B, C}.
            if (!course.isArchived.value_or(false))
                m_selected.insert(course.id);
        }
        m_stage = Stage::Courses;
        // Emitted before changed, so the selector has the new list before render switches to its
        // page.
        Q_EMIT coursesChanged();
    }
    Q_EMIT changed();
}

QCoro::Task<void> MoodleConnectStore::connectSelection(OrvaneAPI::MoodleConnectBody body)
{
    const QString kind = QStringLiteral("connect");
    std::exception_ptr failure;
    try {
        co_await m_requests.run(kind, &AccountAPI::connectMoodle, body);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // On failure the stage and password stay as they were, so the student can retry the same
        // selection.
        showFailure(failure);
    } else {
        // The link is stored; whether the first sync could be asked for changes nothing here.
        try {
            co_await m_requests.run(kind, &OrvaneAPI::syncMoodle);
        } catch (const std::exception &) {
        }
        Q_EMIT AppBus::instance().moodleSyncStarted();
        // Clearing the password makes primaryEnabled false, and changed is emitted before the
        // callback so the screen shows that first.
        m_password.clear();
        Q_EMIT changed();
        if (m_onLinked)
            m_onLinked();
    }
    m_working = false;
    m_connecting = false;
    Q_EMIT changed();
}

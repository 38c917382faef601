#pragma once

#include "design/SurfaceWidget.h"
#include "model/MoodleRecords.h"
#include "network/RequestBodies.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <qcoro/qcorotask.h>

class AuthErrorText;
class AuthField;
class AuthLinkButton;
class PillButton;
class MoodleCourseSelector;
class SpacedText;
class StepTransition;

// The box in which the student separately agrees to the processing of the Moodle credentials.
// Clicking the statement flips it too; the link beneath opens the privacy page.
class SensitiveConsentToggle : public SurfaceWidget
{
    Q_OBJECT

public:
    explicit SensitiveConsentToggle(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QAbstractButton *checkbox() const { return m_checkbox; }
    QWidget *statement() const { return m_statement; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_on = false;
    QAbstractButton *m_checkbox;
    QWidget *m_statement;
};

// Links the student's Moodle account: the credentials are tested (with a separate consent), the
// student picks courses, and the link is stored with that selection and a first sync asked for.
// It holds its own state; the host learns of the outcome through the two callbacks only, and the
// flow never leaves the screen by itself.
class MoodleConnectFlow : public QWidget
{
    Q_OBJECT

public:
    enum class Stage { Credentials, Courses };

    MoodleConnectFlow(bool showsSkip, std::function<void()> onFinished, std::function<void()> onSkip,
                      QWidget *parent = nullptr);

    Stage stage() const { return m_stage; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    const std::vector<MoodleCourse> &courses() const { return m_courses; }
    const std::set<QString> &selected() const { return m_selected; }
    bool isWorking() const { return m_working; }
    std::optional<QString> errorText() const { return m_errorText; }
    bool showsPolicyLink() const { return m_showPolicyLink; }
    bool sensitiveConsent() const { return m_sensitiveConsent; }
    bool primaryEnabled() const;

    AuthField *usernameField() const { return m_usernameField; }
    AuthField *passwordField() const { return m_passwordField; }
    SensitiveConsentToggle *consentToggle() const { return m_consent; }
    PillButton *primaryButton() const { return m_primary; }
    PillButton *backButton() const { return m_back; }
    PillButton *skipButton() const { return m_skip; }
    MoodleCourseSelector *selector() const { return m_selector; }
    AuthErrorText *errorLine() const { return m_error; }
    AuthLinkButton *policyLink() const { return m_policyLink; }
    SpacedText *intro() const { return m_intro; }

public Q_SLOTS:
    void primaryAction();

private:
    // The primary action's work is not tied to the flow's time on screen: it runs to its end,
    // and touches the flow only while it still exists.
    static QCoro::Task<void> runTest(QPointer<MoodleConnectFlow> flow, QString username, QString password);
    static QCoro::Task<void> runConnect(QPointer<MoodleConnectFlow> flow, OrvaneAPI::MoodleConnectBody body,
                                        std::function<void()> onFinished);
    QWidget *buildCredentials();
    void goBack();
    void render();

    bool m_showsSkip;
    std::function<void()> m_onFinished;
    std::function<void()> m_onSkip;
    Stage m_stage = Stage::Credentials;
    QString m_username;
    QString m_password;
    std::vector<MoodleCourse> m_courses;
    std::set<QString> m_selected;
    bool m_working = false;
    std::optional<QString> m_errorText;
    bool m_showPolicyLink = false;
    bool m_sensitiveConsent = false;

    SpacedText *m_intro = nullptr;
    StepTransition *m_stages = nullptr;
    AuthField *m_usernameField = nullptr;
    AuthField *m_passwordField = nullptr;
    SensitiveConsentToggle *m_consent = nullptr;
    MoodleCourseSelector *m_selector = nullptr;
    QWidget *m_errorRow = nullptr;
    AuthErrorText *m_error = nullptr;
    QWidget *m_policyRow = nullptr;
    AuthLinkButton *m_policyLink = nullptr;
    PillButton *m_back = nullptr;
    PillButton *m_primary = nullptr;
    PillButton *m_skip = nullptr;
};

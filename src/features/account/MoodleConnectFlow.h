#pragma once

#include "app/Outliving.h"
#include "design/SurfaceWidget.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/LinkButton.h"
#include "features/account/MoodleConnectStore.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class ErrorLine;
class AuthField;
class LinkButton;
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
// Its state and its calls to the service live in its store; the host learns of the outcome
// through the two callbacks only, and the flow never leaves the screen by itself.
class MoodleConnectFlow : public QWidget
{
    Q_OBJECT

public:
    using Stage = MoodleConnectStore::Stage;

    MoodleConnectFlow(bool showsSkip, std::function<void()> onFinished, std::function<void()> onSkip,
                      QWidget *parent = nullptr);
    ~MoodleConnectFlow() override;

    MoodleConnectStore *store() const { return m_store.get(); }
    Stage stage() const { return m_store->stage(); }
    QString username() const { return m_store->username(); }
    QString password() const { return m_store->password(); }
    const std::vector<MoodleCourse> &courses() const { return m_store->courses(); }
    const std::set<QString> &selected() const { return m_store->selected(); }
    bool isWorking() const { return m_store->isWorking(); }
    std::optional<QString> errorText() const { return m_store->errorText(); }
    bool showsPolicyLink() const { return m_store->showsPolicyLink(); }
    bool sensitiveConsent() const { return m_store->sensitiveConsent(); }
    bool primaryEnabled() const { return m_store->primaryEnabled(); }

    AuthField *usernameField() const { return m_usernameField; }
    AuthField *passwordField() const { return m_passwordField; }
    SensitiveConsentToggle *consentToggle() const { return m_consent; }
    PillButton *primaryButton() const { return m_primary; }
    PillButton *backButton() const { return m_back; }
    PillButton *skipButton() const { return m_skip; }
    MoodleCourseSelector *selector() const { return m_selector; }
    ErrorLine *errorLine() const { return m_error; }
    LinkButton *policyLink() const { return m_policyLink; }
    SpacedText *intro() const { return m_intro; }

public Q_SLOTS:
    void primaryAction();

private:
    QWidget *buildCredentials();
    void render();

    bool m_showsSkip;
    std::function<void()> m_onSkip;
    // A running connect keeps the store after the flow has gone.
    Outliving<MoodleConnectStore> m_store;

    SpacedText *m_intro = nullptr;
    StepTransition *m_stages = nullptr;
    AuthField *m_usernameField = nullptr;
    AuthField *m_passwordField = nullptr;
    SensitiveConsentToggle *m_consent = nullptr;
    MoodleCourseSelector *m_selector = nullptr;
    QWidget *m_errorRow = nullptr;
    ErrorLine *m_error = nullptr;
    QWidget *m_policyRow = nullptr;
    LinkButton *m_policyLink = nullptr;
    PillButton *m_back = nullptr;
    PillButton *m_primary = nullptr;
    PillButton *m_skip = nullptr;
};

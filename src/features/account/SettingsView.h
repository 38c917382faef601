#pragma once

#include "model/AccountRecords.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class PillButton;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class Session;
class ShellStore;
class SleepClock;

// The settings window's content: the account (edit profile, sign out), the plan and credits the
// service reports, the service address with a copy button and the version. It works in every
// phase of the session; signed out it says so and loads nothing.
//
// The billing summary loads when the content is shown and again whenever the student signs in or
// out; that load ends when the sign-in changes or the window goes. A retry is not tied to the
// window. Either applies its outcome only while the sign-in it started in is still the current
// one, so a late answer never shows one student's plan to the next.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int copiedMilliseconds = 1600;

    SettingsView(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    SettingsView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);

    const Loadable<BillingSummary> &billing() const { return m_billing; }
    bool copiedEndpoint() const { return m_copied; }
    // Signed in or onboarding: the one test of the account card, the plan card and the load.
    bool signedIn() const;

    // "Orvane for Linux 1.4.0 (—)".
    static QString versionLabel();
    // "Orvane · " and the host of the plan page.
    static QString footerText();

    PillButton *copyButton() const { return m_copy; }
    QDialog *profileEditor() const { return m_profileDialog; }

Q_SIGNALS:
    void billingChanged();

public Q_SLOTS:
    void copyEndpoint();
    void askToSignOut();
    void editProfile();
    void retryBilling();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend QCoro::Task<void> runBillingLoad(QPointer<SettingsView> view, bool force, bool keyed);

    void signInChanged();
    void startKeyedLoad();
    void setBilling(Loadable<BillingSummary> billing);
    void renderAccount();
    void renderPlan();
    void renderCopy();
    QWidget *planSummary(const BillingSummary &summary);

    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    Loadable<BillingSummary> m_billing;
    bool m_copied = false;
    bool m_shownOnce = false;
    bool m_lastSignedIn = false;
    // Bumped on every change of signedIn(): a load started under an older value applies nothing.
    int m_signInEpoch = 0;

    QVBoxLayout *m_account = nullptr;
    QVBoxLayout *m_plan = nullptr;
    QWidget *m_planBody = nullptr;
    PillButton *m_copy = nullptr;
    QPointer<QDialog> m_profileDialog;
    QPointer<QMessageBox> m_confirm;
    RequestScope m_requests; // last: ends the window's own load first when it goes
};

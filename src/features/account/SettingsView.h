#pragma once

#include "model/AccountRecords.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class BillingStore;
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
// The plan card follows its store: the billing summary loads each time the window is shown
// (opened anew after a close: a summary lasts only while the window is open) and again whenever
// the student signs in or out while it shows. A minimised window keeps what it shows.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int copiedMilliseconds = 1600;

    SettingsView(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    SettingsView(Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent = nullptr);

    const BillingStore &billing() const { return *m_billing; }
    bool copiedEndpoint() const { return m_copied; }

    // "Orvane for Linux 1.4.0 (—)".
    static QString versionLabel();
    // "Orvane · " and the host of the plan page.
    static QString footerText();

    PillButton *copyButton() const { return m_copy; }
    QDialog *profileEditor() const { return m_profileDialog; }

public Q_SLOTS:
    void copyEndpoint();
    void askToSignOut();
    void editProfile();
    // Closes the profile dialog and the sign-out question, if open.
    void closeAccountDialogs();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void renderAccount();
    void renderPlan();
    void renderCopy();
    QWidget *planSummary(const BillingSummary &summary);

    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    BillingStore *m_billing;
    bool m_copied = false;

    QVBoxLayout *m_account = nullptr;
    QVBoxLayout *m_plan = nullptr;
    QWidget *m_planBody = nullptr;
    PillButton *m_copy = nullptr;
    QPointer<QDialog> m_profileDialog;
    QPointer<QMessageBox> m_confirm;
};

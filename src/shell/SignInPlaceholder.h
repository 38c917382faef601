#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// A plain e-mail code sign-in that lets the demo be used until the designed sign-in screen
// replaces it: ask for a code, type it, sign in.
class SignInPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit SignInPlaceholder(Session &session, QWidget *parent = nullptr);

private:
    void requestCode();
    void verify();

    Session &m_session;
    QLineEdit *m_email;
    QLineEdit *m_code;
    QPushButton *m_send;
    QPushButton *m_verify;
    QLabel *m_status;
};

// Onboarding until the designed screen replaces it: picks a programme and year and finishes.
class OnboardingPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingPlaceholder(Session &session, QWidget *parent = nullptr);
};

#pragma once

#include "network/RequestScope.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class Session;

// The state of the e-mail code sign-in: the address, the requested code, the resend countdown
// and the one request that may run at a time. It lives as long as the sign-in screen.
class LoginStore : public QObject
{
    Q_OBJECT

public:
    enum class Step { Email, Code };
    Q_ENUM(Step)
    enum class Field { Email, Code };
    Q_ENUM(Field)

    static constexpr int codeLength = 6;
    static constexpr int defaultResendSeconds = 60;

    explicit LoginStore(Session &session, QObject *parent = nullptr);
    ~LoginStore() override;

    Step step() const { return m_step; }
    QString email() const { return m_email; }
    QString code() const { return m_code; }
    std::optional<QString> devCode() const { return m_devCode; }
    QString maskedEmail() const { return m_maskedEmail; }
    bool isWorking() const { return m_working; }
    std::optional<QString> errorText() const { return m_errorText; }
    int resendSeconds() const { return m_resendSeconds; }

    // The address the code step names: the service's masked form, or the address as sent.
    QString shownAddress() const;
    bool emailLooksValid() const { return isSchoolAddress(m_email); }
    bool canVerify() const { return characterCount(m_code) == codeLength; }

    // The address as it is tested and sent: trimmed and lower-cased.
    static QString normalizedAddress(const QString &email);
    // Whether the whole normalised address is a plain address at one of the school's two domains.
    static bool isSchoolAddress(const QString &email);
    static QString addressRule();
    static QString addressError();
    // The numeric characters of `text`, in order, at most six of them.
    static QString numericCode(const QString &text);
    // Six characters as two groups of three; any other length unchanged.
    static QString spaced(const QString &text);
    // User-perceived characters.
    static int characterCount(const QString &text);

    // Typing in the e-mail field.
    void setEmail(const QString &email);
    // Every change of the code field's text; keeps numeric characters and verifies at the sixth.
    void setCode(const QString &code);
    void requestCode();
    void verify();
    void changeEmail();

    // One step of the resend countdown; the timer calls it, tests may too.
    void tick();
    void setCountdownInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void changed();
    void focusRequested(LoginStore::Field field);

private:
    QCoro::Task<void> sendCode(QString email);
    QCoro::Task<void> verifyCode(QString email, QString code);
    void setResendSeconds(int seconds);

    Session &m_session;
    Step m_step = Step::Email;
    QString m_email;
    QString m_code;
    std::optional<QString> m_devCode;
    QString m_maskedEmail;
    bool m_working = false;
    std::optional<QString> m_errorText;
    int m_resendSeconds = 0;
    QTimer m_countdown;
    RequestScope m_requests; // last: aborts the running request first when the screen goes
};

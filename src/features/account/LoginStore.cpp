/*
 * Drives the two-step e-mail code sign-in. requestCode checks the address and starts sendCode,
 * whose answer moves the store to the code step and starts the resend countdown. setCode keeps
 * only the numeric characters and calls verify at the sixth; verifyCode hands the tokens to the
 * session. m_working lets one request run at a time, and each request path clears it on success
 * and on failure. Every change of state emits changed for the view. Code text is counted by
 * user-perceived character, so a surrogate pair or a digit with a combining mark counts as one.
 */
#include "features/account/LoginStore.h"

#include "features/account/AccountAPI.h"
#include "network/APIConfig.h"
#include "network/APIError.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// Han characters that stand for numbers (the common and the financial forms). Their general
// category is "letter", so the category test alone would drop them.
bool isNumericIdeograph(char32_t scalar)
{
    static const std::u32string numerals =
        U"〇零一二三四五六七八九十百千万亿兆两廿卅壹贰叁肆伍陆柒捌玖拾佰仟萬億貳參陸";
    return numerals.find(scalar) != std::u32string::npos;
}

bool isNumericScalar(char32_t scalar)
{
    return QChar::isNumber(scalar) || isNumericIdeograph(scalar);
}

char32_t firstScalar(QStringView character)
{
    // A surrogate pair is joined into its one scalar, so digits outside the basic plane are tested
    // as themselves.
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    // An empty view gives 0, which is neither a number nor in the numeral list, so it is never
    // kept.
    return character.isEmpty() ? 0 : character[0].unicode();
}

// The user-perceived characters of `text`.
QList<QStringView> characters(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary after position 0 closes one character; an empty text yields an empty list. The
    // views point into `text`, so they are valid only while it is.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

LoginStore::LoginStore(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_countdown.setSingleShot(true);
    m_countdown.setTimerType(Qt::PreciseTimer);
    m_countdown.setInterval(std::chrono::seconds(1));
    connect(&m_countdown, &QTimer::timeout, this, &LoginStore::tick);
}

LoginStore::~LoginStore() = default;

QString LoginStore::normalizedAddress(const QString &email)
{
    return email.trimmed().toLower();
}

bool LoginStore::isSchoolAddress(const QString &email)
{
    // Built once, on the first call, from the domains as they are then. The anchored pattern must
    // match the whole normalised address, with a local part that starts with a letter or digit.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-z0-9][a-z0-9._-]*@(?:%1|%2)")
            .arg(QRegularExpression::escape(APIConfig::studentMailDomain().toLower()),
                 QRegularExpression::escape(APIConfig::staffMailDomain().toLower()))));
    return rule.match(normalizedAddress(email)).hasMatch();
}

QString LoginStore::addressRule()
{
    return QStringLiteral("仅支持 @") + APIConfig::studentMailDomain() + QStringLiteral(" 或 @") +
           APIConfig::staffMailDomain() + QStringLiteral(" 枫大邮箱注册和登录，不支持邮箱别名。");
}

QString LoginStore::addressError()
{
    return QStringLiteral("仅支持 @") + APIConfig::studentMailDomain() + QStringLiteral(" 或 @") +
           APIConfig::staffMailDomain() + QStringLiteral(" 枫大邮箱。");
}

QString LoginStore::numericCode(const QString &text)
{
    QString result;
    int kept = 0;
    // Each character is judged by its first scalar but kept whole, marks included. For example,
    // "1a2３" keeps "12３": the full-width digit counts as a number.
    for (const QStringView character : characters(text)) {
        // Stops after codeLength characters, so pasted longer text keeps only its first six
        // numeric characters.
        if (kept == codeLength)
            break;
        if (isNumericScalar(firstScalar(character))) {
            result += character;
            ++kept;
        }
    }
    return result;
}

QString LoginStore::spaced(const QString &text)
{
    const QList<QStringView> parts = characters(text);
    // Only a full code is grouped: "123456" becomes "123 456", while "1234" is returned as it is.
    if (parts.size() != codeLength)
        return text;
    QString result;
    for (int i = 0; i < parts.size(); ++i) {
        if (i == codeLength / 2)
            result += u' ';
        result += parts[i];
    }
    return result;
}

int LoginStore::characterCount(const QString &text)
{
    return int(characters(text).size());
}

QString LoginStore::shownAddress() const
{
    // The masked form is set only from the send answer, and that answer falls back to the sent
    // address.
    return m_maskedEmail.isEmpty() ? normalizedAddress(m_email) : m_maskedEmail;
}

void LoginStore::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    m_errorText.reset();
    Q_EMIT changed();
}

void LoginStore::setCode(const QString &code)
{
    if (code == m_code)
        return;
    // The early return above compares the raw text with the filtered code, so re-sending the
    // already filtered text does nothing.
    const QString kept = numericCode(code);
    m_code = kept;
    // Emptying the field leaves the error standing; typing anything takes it away.
    if (!code.isEmpty())
        m_errorText.reset();
    Q_EMIT changed();
    // Reaching six characters signs in without a button press; verify() still refuses while a
    // request runs.
    if (characterCount(kept) == codeLength)
        verify();
}

void LoginStore::requestCode()
{
    // An empty address fails quietly; any other invalid one shows the address error.
    if (!emailLooksValid()) {
        if (!normalizedAddress(m_email).isEmpty()) {
            m_errorText = addressError();
            Q_EMIT changed();
        }
        return;
    }
    // The countdown blocks a resend as well as a first send made after a rate limit.
    if (m_working || m_resendSeconds != 0)
        return;
    m_working = true;
    m_errorText.reset();
    Q_EMIT changed();
    sendCode(normalizedAddress(m_email));
}

QCoro::Task<void> LoginStore::sendCode(QString email)
{
    const QString kind = QStringLiteral("send-code");
    try {
        const SendCodeResponse answer = co_await m_requests.run(kind, &AccountAPI::sendCode, email);
        m_maskedEmail = answer.maskedEmail.value_or(email);
        m_devCode = answer.devCode;
        m_code.clear();
        m_step = Step::Code;
        m_working = false;
        // The service's wait is clamped into int; a negative wait becomes 0, which starts no
        // countdown.
        setResendSeconds(answer.resendAfterSeconds ? int(std::clamp<qint64>(*answer.resendAfterSeconds, 0, INT_MAX))
                                                   : defaultResendSeconds);
        Q_EMIT changed();
        Q_EMIT focusRequested(Field::Code);
    } catch (const std::exception &error) {
        // A rate limit that names its wait starts the countdown for at least one second, even
        // though the request failed.
        if (const auto *api = dynamic_cast<const APIError *>(&error);
            api && api->kind() == APIError::Kind::RateLimited && api->retryAfter())
            setResendSeconds(int(std::clamp<qint64>(*api->retryAfter(), 1, INT_MAX)));
        const QString message = orvaneMessage(error);
        m_errorText = message.isEmpty() ? QStringLiteral("验证码没能发出去") : message;
        m_working = false;
        Q_EMIT changed();
    }
}

void LoginStore::verify()
{
    if (!canVerify() || m_working)
        return;
    m_working = true;
    m_errorText.reset();
    Q_EMIT changed();
    verifyCode(normalizedAddress(m_email), m_code);
}

QCoro::Task<void> LoginStore::verifyCode(QString email, QString code)
{
    const QString kind = QStringLiteral("verify-code");
    try {
        const AuthTokens tokens = co_await m_requests.run(kind, &AccountAPI::verifyCode, email, code);
        // Signing in makes the root view replace this screen; the store may be gone afterwards.
        QPointer<LoginStore> self(this);
        Session *session = &m_session;
        co_await session->completeSignIn(tokens);
        // After the await, members are touched only if the store still exists.
        if (!self)
            co_return;
        m_working = false;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        const auto *api = dynamic_cast<const APIError *>(&error);
        // Only an invalid or expired code clears the field and refocuses it; any other failure
        // keeps what was typed.
        const bool wrongCode = api && api->kind() == APIError::Kind::Server && api->status() == 400 &&
                               api->code() == QStringLiteral("invalid_or_expired_code");
        if (wrongCode)
            m_code.clear();
        const QString message = orvaneMessage(error);
        m_errorText = message.isEmpty() ? QStringLiteral("登录暂时没有完成，请重试。") : message;
        m_working = false;
        Q_EMIT changed();
        if (wrongCode)
            Q_EMIT focusRequested(Field::Code);
    }
}

void LoginStore::changeEmail()
{
    m_step = Step::Email;
    m_code.clear();
    m_errorText.reset();
    m_devCode.reset();
    // Zero stops the countdown, so the next address can be sent at once.
    setResendSeconds(0);
    Q_EMIT changed();
    Q_EMIT focusRequested(Field::Email);
}

void LoginStore::tick()
{
    if (m_resendSeconds <= 0)
        return;
    setResendSeconds(m_resendSeconds - 1);
    Q_EMIT changed();
}

void LoginStore::setCountdownInterval(std::chrono::milliseconds interval)
{
    m_countdown.setInterval(interval);
}

// The timer is single-shot: each tick sets a new value, which starts it again. From 60, sixty
// ticks reach 0, and at 0 it is not restarted.
void LoginStore::setResendSeconds(int seconds)
{
    if (seconds == m_resendSeconds)
        return;
    m_resendSeconds = seconds;
    // A new value restarts the wait for the next step from its beginning.
    m_countdown.stop();
    if (m_resendSeconds > 0)
        m_countdown.start();
}

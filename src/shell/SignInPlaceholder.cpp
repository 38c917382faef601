#include "shell/SignInPlaceholder.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "network/APIError.h"
#include "network/OrvaneAPI.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(OrganicFont::heading(30));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Organic::accent700);
    label->setPalette(palette);
    return label;
}

QCoro::Task<void> requestCodeTask(QPointer<SignInPlaceholder> view, QString email, QLabel *status, QLineEdit *code)
{
    try {
        const SendCodeResponse answer = co_await OrvaneAPI::sendCode(email);
        if (!view)
            co_return;
        status->setText(QStringLiteral("验证码已发送到 ") + answer.maskedEmail.value_or(email));
        if (answer.devCode)
            code->setText(*answer.devCode);
    } catch (const std::exception &error) {
        if (view)
            status->setText(orvaneMessage(error));
    }
}

QCoro::Task<void> verifyTask(QPointer<SignInPlaceholder> view, Session *session, QString email, QString code, QLabel *status)
{
    try {
        const AuthTokens tokens = co_await OrvaneAPI::verifyCode(email, code);
        co_await session->completeSignIn(tokens);
    } catch (const std::exception &error) {
        if (view)
            status->setText(orvaneMessage(error));
    }
}

QCoro::Task<void> finishTask(Session *session, QString program, QString year)
{
    co_await session->finishOnboarding(program, year);
}

} // namespace

SignInPlaceholder::SignInPlaceholder(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(heading(QStringLiteral("登录 Orvane")));
    auto *form = new QFormLayout;
    m_email = new QLineEdit;
    m_email->setPlaceholderText(QStringLiteral("name@stu.fengda.edu.cn"));
    m_code = new QLineEdit;
    m_code->setPlaceholderText(QStringLiteral("6 位验证码"));
    form->addRow(QStringLiteral("学校邮箱"), m_email);
    form->addRow(QStringLiteral("验证码"), m_code);
    column->addLayout(form);
    m_send = new QPushButton(QStringLiteral("发送验证码"));
    m_verify = new QPushButton(QStringLiteral("登录"));
    column->addWidget(m_send);
    column->addWidget(m_verify);
    m_status = new QLabel;
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    auto *box = new QWidget;
    box->setLayout(column);
    box->setFixedWidth(380);
    centre->addWidget(box);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();
    connect(m_send, &QPushButton::clicked, this, &SignInPlaceholder::requestCode);
    connect(m_verify, &QPushButton::clicked, this, &SignInPlaceholder::verify);
    connect(m_email, &QLineEdit::returnPressed, this, &SignInPlaceholder::requestCode);
    connect(m_code, &QLineEdit::returnPressed, this, &SignInPlaceholder::verify);
}

void SignInPlaceholder::requestCode()
{
    const QString email = m_email->text().trimmed().toLower();
    if (email.isEmpty())
        return;
    requestCodeTask(QPointer<SignInPlaceholder>(this), email, m_status, m_code);
}

void SignInPlaceholder::verify()
{
    const QString email = m_email->text().trimmed().toLower();
    const QString code = m_code->text().trimmed();
    if (email.isEmpty() || code.isEmpty())
        return;
    verifyTask(QPointer<SignInPlaceholder>(this), &m_session, email, code, m_status);
}

OnboardingPlaceholder::OnboardingPlaceholder(Session &session, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *box = new QWidget;
    box->setFixedWidth(380);
    auto *column = new QVBoxLayout(box);
    column->addWidget(heading(QStringLiteral("完善学习信息")));
    auto *program = new QComboBox;
    program->addItems({QStringLiteral("药学"), QStringLiteral("临床药学"), QStringLiteral("药物制剂")});
    auto *year = new QComboBox;
    year->addItems({QStringLiteral("大一"), QStringLiteral("大二"), QStringLiteral("大三"), QStringLiteral("大四")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("专业"), program);
    form->addRow(QStringLiteral("年级"), year);
    column->addLayout(form);
    auto *done = new QPushButton(QStringLiteral("开始学习"));
    column->addWidget(done);
    connect(done, &QPushButton::clicked, this, [&session, program, year] {
        finishTask(&session, program->currentText(), year->currentText());
    });
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(box);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();
}

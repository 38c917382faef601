/*
 * Builds the onboarding form and hands the choices to the session. A heading, a programme list and
 * a year list sit in a fixed-width column. Its button passes both lists' current texts to
 * Session::finishOnboarding through a small coroutine.
 */
#include "shell/SignInPlaceholder.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "network/Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps the label from reading its text as rich text. The accent colour goes in through
// the WindowText role, which a QLabel paints its text with.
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

// The texts are taken by value, so they stay in the coroutine frame while finishOnboarding is
// suspended.
QCoro::Task<void> finishTask(Session *session, QString program, QString year)
{
    co_await session->finishOnboarding(program, year);
}

} // namespace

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
    // The texts are read when the button is clicked, not when the form is built, so the student's
    // last choice is the one sent.
    connect(done, &QPushButton::clicked, this, [&session, program, year] {
        finishTask(&session, program->currentText(), year->currentText());
    });
    // Stretches on both sides of the 380-wide box, and above and below the row, keep the column
    // centred as the window resizes.
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(box);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();
}

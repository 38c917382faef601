#pragma once

#include "design/sheet/ErrorLine.h"
#include "features/account/LoginStore.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>

class ErrorLine;
class PillButton;
class PillTextField;
class QLabel;
class QLineEdit;
class Session;
class SpacedText;
class StepTransition;

// The decorated left half of the sign-in screen: the brand, what the service offers and the
// legal line with its two links.
class LoginBrandPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LoginBrandPanel(QWidget *parent = nullptr);
    // One feature tag: a symbol and a title on a sage capsule.
    static QWidget *featureTag(const QString &symbol, const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The development code the service sent along; a click fills it into the code field.
class DevCodeBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DevCodeBox(QWidget *parent = nullptr);
    void setCode(const QString &code);
    QString code() const { return m_code; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
};

// The sign-in screen: the brand panel on the left and, on the right, a card that asks for the
// school address and then for the code mailed to it. Verifying the code signs the session in,
// and the root view replaces the screen.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int loginPanelWidth = 620;
    static constexpr int cardWidth = 440;
    // How the resend button is drawn, in all, while it counts down to the next code.
    static constexpr qreal countingResendOpacity = 0.55;

    explicit LoginView(Session &session, QWidget *parent = nullptr);
    ~LoginView() override;

    LoginStore &store() const { return *m_store; }

    LoginBrandPanel *brandPanel() const { return m_brandPanel; }
    QWidget *emailStep() const { return m_emailStep; }
    QWidget *codeStep() const { return m_codeStep; }
    PillTextField *emailField() const { return m_emailField; }
    QLineEdit *codeField() const { return m_codeEdit; }
    PillButton *sendButton() const { return m_sendButton; }
    PillButton *signInButton() const { return m_signInButton; }
    PillButton *resendButton() const { return m_resendButton; }
    PillButton *changeEmailButton() const { return m_changeEmailButton; }
    DevCodeBox *devCodeBox() const { return m_devCodeBox; }
    SpacedText *codeIntro() const { return m_codeIntro; }
    StepTransition *steps() const { return m_steps; }
    // The error line of the step shown, when it shows one.
    std::optional<QString> shownError() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildLoginPanel();
    QWidget *buildEmailStep();
    QWidget *buildCodeStep();
    void render();
    void focusField(LoginStore::Field field);

    // A child made before any widget: it goes first when the view does, so its running request
    // is aborted before the widgets it reports to go.
    LoginStore *m_store;
    LoginBrandPanel *m_brandPanel = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_emailStep = nullptr;
    QWidget *m_codeStep = nullptr;
    PillTextField *m_emailField = nullptr;
    QWidget *m_emailErrorRow = nullptr;
    ErrorLine *m_emailError = nullptr;
    PillButton *m_sendButton = nullptr;
    SpacedText *m_codeIntro = nullptr;
    StepTransition *m_steps = nullptr;
    QWidget *m_codeFrame = nullptr;
    QLineEdit *m_codeEdit = nullptr;
    QWidget *m_devCodeRow = nullptr;
    DevCodeBox *m_devCodeBox = nullptr;
    QWidget *m_codeErrorRow = nullptr;
    ErrorLine *m_codeError = nullptr;
    PillButton *m_signInButton = nullptr;
    PillButton *m_resendButton = nullptr;
    PillButton *m_changeEmailButton = nullptr;
};

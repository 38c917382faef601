/*
 * Builds the sign-in screen: a brand panel that takes the spare width, and a fixed-width panel
 * with a card whose StepTransition holds the e-mail page and the code page. LoginView owns a
 * LoginStore. Widget signals call the store's methods, and the store's changed signal calls
 * render, which pushes the whole state into every widget each time. focusRequested moves the
 * keyboard focus to the field the store names. The helpers in the anonymous namespace draw the
 * step badge and the outlines that follow an editor's focus.
 */
#include "features/account/LoginView.h"

#include "app/ReduceMotion.h"
#include "app/WebLinks.h"
#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/OrganicShadowCaster.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/SurfaceWidget.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/LinkButton.h"
#include "features/account/AuthComponents.h"
#include "network/APIConfig.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A row that holds one child below some space, hidden together with its child.
QWidget *spacedRow(QWidget *child, int spaceAbove)
{
    // The row carries the space above its child, so hiding the row removes the gap together with
    // the child.
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, spaceAbove, 0, 0);
    column->setSpacing(0);
    column->addWidget(child);
    return row;
}

// The circle at the top of the card that shows which step the card is in.
class StepBadge : public QWidget
{
public:
    // Fixed at 52 because paintEvent draws the circle and centres the icon in a 52 by 52 square.
    StepBadge() { setFixedSize(52, 52); }

    void setStep(LoginStore::Step step)
    {
        m_step = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const bool email = m_step == LoginStore::Step::Email;
        // The e-mail step is drawn in accent colours with an envelope, any other step in sage with
        // a key.
        painter.setBrush(email ? Organic::accent200 : Organic::sage200);
        painter.drawEllipse(QRectF(0, 0, 52, 52));
        const qreal icon = 20;
        // The 20-pixel icon is placed at (52 - 20) / 2 = 16 on each axis, and rendered at the
        // device pixel ratio so it stays sharp.
        painter.drawPixmap(QPointF((52 - icon) / 2, (52 - icon) / 2),
                           OrganicIcon::pixmap(email ? QStringLiteral("envelope.fill") : QStringLiteral("key.fill"),
                                               icon, email ? Organic::accent700 : Organic::sage700,
                                               devicePixelRatioF()));
    }

private:
    LoginStore::Step m_step = LoginStore::Step::Email;
};

// A rounded surface with an outline that follows the keyboard focus of the editor inside it.
class FocusFrame : public QWidget
{
public:
    // The editor is not owned; the frame only watches it through the filter installed below.
    FocusFrame(QWidget *editor, qreal radius, const QMargins &inset)
        : m_editor(editor)
        , m_radius(radius)
        , m_inset(inset)
    {
        editor->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // paintEvent reads hasFocus(), so a repaint on each focus change is what moves the outline
        // between its two looks.
        if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // Returning false lets the editor handle its focus events as usual.
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the outline on the surface itself; the e-mail field passes its shadow
        // margins, so the ring does not go round the shadow.
        const QRectF shape = QRectF(rect()).marginsRemoved(m_inset);
        // A negative radius means a capsule: a 44-pixel-high shape gets a radius of 22.
        const qreal radius = m_radius < 0 ? shape.height() / 2 : m_radius;
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        // A transparent fill draws nothing, so the e-mail field's own surface shows through its
        // outline.
        if (m_fill.alpha() > 0)
            painter.fillPath(path, m_fill);
        const bool focused = m_editor->hasFocus();
        // A focused editor gets a 2-pixel accent ring, an unfocused one a 1.5-pixel neutral ring.
        const qreal width = focused ? 2 : 1.5;
        painter.setPen(QPen(focused ? Organic::accent : Organic::neutral300, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

public:
    // Public so the code step can give its frame a background fill.
    QColor m_fill = Qt::transparent;

private:
    QWidget *m_editor;
    qreal m_radius;
    QMargins m_inset;
};

// The top of a sign-in step: its title, the introduction and the eyebrow over its one field.
SpacedText *addStepHeading(QVBoxLayout *column, const QString &title, const QString &intro, const QString &eyebrow)
{
    column->addWidget(plainLabel(title, OrganicFont::heading(28), Organic::text));
    column->addSpacing(10);
    auto *introduction = new SpacedText(intro, OrganicFont::body(13.5), Organic::neutral700, 4);
    column->addWidget(introduction);
    column->addSpacing(24);
    column->addWidget(new Eyebrow(eyebrow, Organic::neutral700));
    column->addSpacing(8);
    // Returned so the code step can fill the introduction in later, once the address is known.
    return introduction;
}

} // namespace

// ---------------------------------------------------------------------------------------------

LoginBrandPanel::LoginBrandPanel(QWidget *parent)
    : QWidget(parent)
{
    // Expanding, with stretch 1 in the page row, so the panel takes all the width the fixed login
    // panel leaves.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(56, 40, 48, 36);
    column->setSpacing(0);
    column->addWidget(new AuthBrandLockup(44), 0, Qt::AlignLeft);
    // This spacer and the one after the feature tags share the free height, keeping the message
    // between the lockup and the legal line.
    column->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *message = new QVBoxLayout;
    message->setSpacing(14);
    auto *eyebrowRow = new QHBoxLayout;
    eyebrowRow->setSpacing(7);
    eyebrowRow->addWidget(symbolLabel(QStringLiteral("sparkles"), 12, Organic::accent700), 0, Qt::AlignVCenter);
    eyebrowRow->addWidget(new Eyebrow(QStringLiteral("学习，在同一个上下文里发生"), Organic::accent700), 0,
                          Qt::AlignVCenter);
    eyebrowRow->addStretch();
    message->addLayout(eyebrowRow);
    message->addWidget(
        new SpacedText(QStringLiteral("把课程、复习与同伴连接起来。"), OrganicFont::heading(42), Organic::text, 4));
    auto *description =
        new SpacedText(QStringLiteral("面向枫渚大学青禾药学院学生的学习交流聚合平台。Moodle "
                                      "课件会变成课节、知识点与复习卡，同级同学的笔记和答疑都在同一个地方。"),
                       OrganicFont::body(15.5), Organic::neutral700, 5);
    description->setMaximumWidth(520);
    message->addWidget(description);
    column->addLayout(message);

    column->addSpacing(26);
    auto *features = new QHBoxLayout;
    features->setSpacing(8);
    features->addWidget(featureTag(QStringLiteral("book.closed.fill"), QStringLiteral("课程与复习")));
    features->addWidget(featureTag(QStringLiteral("note.text"), QStringLiteral("云端笔记")));
    features->addWidget(featureTag(QStringLiteral("person.2.fill"), QStringLiteral("同伴交流")));
    features->addStretch();
    column->addLayout(features);
    column->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *legal = new QHBoxLayout;
    legal->setSpacing(6);
    const QFont legalFont = OrganicFont::body(11.5);
    legal->addWidget(plainLabel(QStringLiteral("继续即表示你同意 Orvane 的"), legalFont, Organic::neutral600));
    legal->addWidget(new LinkButton(QStringLiteral("服务条款"), WebLinks::terms(), 11.5));
    legal->addWidget(plainLabel(QStringLiteral("与"), legalFont, Organic::neutral600));
    legal->addWidget(new LinkButton(QStringLiteral("隐私政策"), WebLinks::privacy(), 11.5));
    // The closing sentence may wrap, so the line never makes the window wider than its minimum.
    legal->addWidget(
        plainLabel(QStringLiteral("。登录状态会在这台电脑上长期保留。"), legalFont, Organic::neutral600, true), 1);
    column->addLayout(legal);
}

QWidget *LoginBrandPanel::featureTag(const QString &symbol, const QString &title)
{
    auto *tag = new SurfaceWidget(Organic::sage200, OrganicSurface::capsule);
    auto *row = new QHBoxLayout(tag);
    row->setContentsMargins(13, 8, 13, 8);
    row->setSpacing(6);
    row->addWidget(symbolLabel(symbol, 12, Organic::sage800), 0, Qt::AlignVCenter);
    row->addWidget(plainLabel(title, OrganicFont::fixedBody(12.5, QFont::Bold), Organic::sage800), 0, Qt::AlignVCenter);
    // Fixed so each tag keeps its content width; the stretch after the three tags takes the rest
    // of the row.
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tag;
}

void LoginBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Organic::accent100);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Organic::accent200);
    // The circles sit at fixed coordinates, partly outside the widget, and are clipped to it; they
    // do not follow its size.
    painter.drawEllipse(QRectF(-140, -160, 420, 420));
    QColor sage = Organic::sage200;
    sage.setAlphaF(0.9f);
    painter.setBrush(sage);
    painter.drawEllipse(QRectF(420, 520, 300, 300));
    QColor peach = Organic::accent300;
    peach.setAlphaF(0.55f);
    painter.setBrush(peach);
    painter.drawEllipse(QRectF(560, 120, 180, 180));
}

// ---------------------------------------------------------------------------------------------

DevCodeBox::DevCodeBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setToolTip(QStringLiteral("点击填入验证码"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DevCodeBox::setCode(const QString &code)
{
    m_code = code;
    // The accessible name carries the code, since the code is only painted, not held by a child
    // label.
    setAccessibleName(QStringLiteral("开发模式验证码 ") + code);
    update();
}

QSize DevCodeBox::sizeHint() const
{
    const QFontMetrics metrics(OrganicFont::fixedHeading(17));
    // The height is the code font's height, at least 17, plus 24 for the 12-pixel top and bottom
    // margins that paintEvent takes off.
    return {200, qMax(metrics.height(), 17) + 24};
}

void DevCodeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(path, Organic::sage200);
    const QRectF content = QRectF(rect()).adjusted(15, 12, -15, -12);
    const qreal icon = 14;
    painter.drawPixmap(
        QPointF(content.left(), content.center().y() - icon / 2),
        OrganicIcon::pixmap(QStringLiteral("checkmark.circle.fill"), icon, Organic::sage700, devicePixelRatioF()));
    painter.setPen(Organic::sage800);
    painter.setFont(OrganicFont::body(12, QFont::Bold));
    // The caption starts after the icon and a 10-pixel gap; the code is right-aligned in the same
    // content rectangle.
    painter.drawText(content.adjusted(icon + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("开发模式验证码"));
    QFont codeFont = OrganicFont::fixedHeading(17);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(codeFont);
    // Drawn as two groups of three when the code has six characters.
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignRight, LoginStore::spaced(m_code));
}

// ---------------------------------------------------------------------------------------------

LoginView::LoginView(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_store(new LoginStore(session, this))
{
    fillBackground(this, Organic::bg);
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Stretch 1 gives the brand panel the remaining width; the login panel's width is fixed.
    m_brandPanel = new LoginBrandPanel;
    page->addWidget(m_brandPanel, 1);
    page->addWidget(buildLoginPanel());

    connect(m_store, &LoginStore::changed, this, &LoginView::render);
    connect(m_store, &LoginStore::focusRequested, this, &LoginView::focusField);
    // The first render makes every widget match the store before any change arrives.
    render();
}

LoginView::~LoginView()
{
    // The widgets go after this body, the store first among them; it tells them nothing on its
    // way.
    m_store->disconnect(this);
}

QWidget *LoginView::buildLoginPanel()
{
    auto *panel = new QWidget;
    // The login panel keeps one width at any window size; only the brand panel grows or shrinks.
    panel->setFixedWidth(loginPanelWidth);
    fillBackground(panel, Organic::bg);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout->addWidget(scroll);

    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    content->setProperty(OrganicShadowCaster::groundProperty, true);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This spacer and the matching one at the end centre the card vertically in the scrolled
    // content.
    column->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const AuthColumn card = authStepCard(cardWidth);
    QVBoxLayout *cardColumn = card.column;
    auto *badge = new StepBadge;
    // render casts m_badge back to StepBadge, so it must only ever hold one.
    m_badge = badge;
    cardColumn->addWidget(badge, 0, Qt::AlignLeft);
    cardColumn->addSpacing(18);
    m_emailStep = buildEmailStep();
    m_codeStep = buildCodeStep();
    m_steps = new StepTransition(StepTransition::Edge::Bottom, OrganicMotion::signInStepSpring(), Organic::neutral100);
    // Page order matters: render selects index 0 for the e-mail step and index 1 for the code
    // step.
    m_steps->addPage(m_emailStep);
    m_steps->addPage(m_codeStep);
    cardColumn->addWidget(m_steps);
    // Centred by stretches, not by alignment: an aligned item is asked for its height at the whole
    // column's width, where the card's wrapped lines are shorter than at its own, and a two-line
    // error would cut off the button under it.
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card.widget);
    cardRow->addStretch(1);
    column->addLayout(cardRow);

    column->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scroll->setWidget(content);
    return panel;
}

QWidget *LoginView::buildEmailStep()
{
    const auto [step, column] = authStepPage();
    addStepHeading(column, QStringLiteral("欢迎来到 Orvane"), LoginStore::addressRule(), QStringLiteral("学校邮箱"));

    // The lambda captures the store, not the view; Return in the field runs requestCode just like
    // the send button.
    LoginStore *store = m_store;
    m_emailField = new PillTextField(QStringLiteral("name@") + APIConfig::studentMailDomain(),
                                     QStringLiteral("envelope"), std::nullopt, [store] { store->requestCode(); });
    QLineEdit *edit = m_emailField->lineEdit();
    edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The outline is a child of the field and lets mouse events through, so clicks still reach the
    // editor beneath it.
    auto *outline = new FocusFrame(edit, -1, OrganicShadow::margins(Organic::shadowSm));
    outline->setParent(m_emailField);
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every keystroke goes to the store, and setEmail clears any standing error.
    connect(m_emailField, &PillTextField::textChanged, store, &LoginStore::setEmail);
    column->addWidget(m_emailField);
    // Keep the outline laid over the whole field.
    struct Follow : QObject
    {
        QWidget *overlay;
        explicit Follow(QWidget *o)
            : QObject(o)
            , overlay(o)
        {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                overlay->setGeometry(static_cast<QWidget *>(watched)->rect());
                overlay->raise();
            }
            return false;
        }
    };
    m_emailField->installEventFilter(new Follow(outline));

    column->addSpacing(8);
    column->addWidget(plainLabel(QStringLiteral("验证码会发到这个邮箱，10 分钟内有效。"), OrganicFont::body(11.5),
                                 Organic::neutral600, true));
    m_emailError = new ErrorLine;
    m_emailErrorRow = spacedRow(m_emailError, 12);
    column->addWidget(m_emailErrorRow);
    column->addSpacing(18);
    m_sendButton = new PillButton(QStringLiteral("发送验证码"), QStringLiteral("arrow.right"),
                                  PillButton::Style::Accent, PillButton::Size::Large);
    // render disables this button for an invalid address, but Return in the field still calls
    // requestCode, which then shows the address error.
    connect(m_sendButton, &QAbstractButton::clicked, store, &LoginStore::requestCode);
    column->addWidget(m_sendButton);
    return step;
}

QWidget *LoginView::buildCodeStep()
{
    const auto [step, column] = authStepPage();
    // Empty at first; render sets the introduction's runs each time, with the shown address set
    // off from the text around it.
    m_codeIntro = addStepHeading(column, QStringLiteral("检查你的邮箱"), QString(), QStringLiteral("验证码"));

    LoginStore *store = m_store;
    m_codeEdit = new QLineEdit;
    m_codeEdit->setFrame(false);
    m_codeEdit->setAlignment(Qt::AlignCenter);
    m_codeEdit->setPlaceholderText(QStringLiteral("000000"));
    m_codeEdit->setAccessibleName(QStringLiteral("6 位验证码"));
    m_codeEdit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    // The FocusFrame draws the focus ring, so the platform's own focus rectangle is turned off.
    m_codeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont codeFont = OrganicFont::fixedHeading(30);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    m_codeEdit->setFont(codeFont);
    QPalette codePalette = m_codeEdit->palette();
    // A transparent base lets the frame's fill show behind the digits.
    codePalette.setColor(QPalette::Base, Qt::transparent);
    codePalette.setColor(QPalette::Text, Organic::text);
    m_codeEdit->setPalette(codePalette);
    auto *frame = new FocusFrame(m_codeEdit, 22, QMargins());
    frame->m_fill = Organic::bg;
    frame->setFixedHeight(64);
    auto *frameRow = new QHBoxLayout(frame);
    // The left margin is 12 wider than the right, the same 12 as the letter spacing set on the
    // code font above.
    frameRow->setContentsMargins(18 + 12, 0, 18, 0);
    frameRow->addWidget(m_codeEdit);
    m_codeFrame = frame;
    // render writes the filtered code back into the field, which emits textChanged again; skipping
    // text equal to the store's code ends that loop. For example, typing "12a" stores "12", and
    // the field is reset to "12".
    connect(m_codeEdit, &QLineEdit::textChanged, store, [store](const QString &text) {
        if (text != store->code())
            store->setCode(text);
    });
    // Return before six characters does nothing, since verify() requires a full code.
    connect(m_codeEdit, &QLineEdit::returnPressed, store, &LoginStore::verify);
    column->addWidget(frame);

    m_devCodeBox = new DevCodeBox;
    m_devCodeRow = spacedRow(m_devCodeBox, 14);
    // A dev code fills the whole field, so setCode reaches six characters and signs in straight
    // away.
    connect(m_devCodeBox, &QAbstractButton::clicked, store, [store] {
        if (store->devCode())
            store->setCode(*store->devCode());
    });
    column->addWidget(m_devCodeRow);
    m_codeError = new ErrorLine;
    m_codeErrorRow = spacedRow(m_codeError, 12);
    column->addWidget(m_codeErrorRow);
    column->addSpacing(18);
    m_signInButton =
        new PillButton(QStringLiteral("登录"), std::nullopt, PillButton::Style::Ink, PillButton::Size::Large);
    connect(m_signInButton, &QAbstractButton::clicked, store, &LoginStore::verify);
    column->addWidget(m_signInButton);
    column->addSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_resendButton = new PillButton(QStringLiteral("重新发送"), QStringLiteral("arrow.clockwise"),
                                    PillButton::Style::Ghost, PillButton::Size::Compact);
    // A resend uses the current address and is blocked by the same countdown as the first send.
    connect(m_resendButton, &QAbstractButton::clicked, store, &LoginStore::requestCode);
    m_changeEmailButton =
        new PillButton(QStringLiteral("更换邮箱"), std::nullopt, PillButton::Style::Ghost, PillButton::Size::Compact);
    connect(m_changeEmailButton, &QAbstractButton::clicked, store, &LoginStore::changeEmail);
    row->addWidget(m_resendButton, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(m_changeEmailButton, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return step;
}

void LoginView::render()
{
    const LoginStore &s = *m_store;
    const bool emailStep = s.step() == LoginStore::Step::Email;
    static_cast<StepBadge *>(m_badge)->setStep(s.step());
    // Read on every render, so a change of the reduce-motion setting applies to the next step
    // change.
    m_steps->setAnimated(!ReduceMotion::isOn());
    m_steps->setCurrentIndex(emailStep ? 0 : 1);

    const int seconds = s.resendSeconds();
    const bool counting = seconds > 0;

    // E-mail step
    m_emailErrorRow->setVisible(emailStep && s.errorText().has_value());
    m_emailError->setText(s.errorText().value_or(QString()));
    // The send button also shows the countdown, which a rate-limited first send can start.
    m_sendButton->setTitle(counting ? QString::number(seconds) + QStringLiteral(" 秒后可发送")
                                    : QStringLiteral("发送验证码"));
    m_sendButton->setSymbol(counting ? std::nullopt : std::optional<QString>(QStringLiteral("arrow.right")));
    m_sendButton->setLoading(s.isWorking());
    // The send button needs a valid school address and a finished countdown; requestCode checks
    // both as well.
    m_sendButton->setEnabled(s.emailLooksValid() && seconds == 0);

    // Code step
    m_codeIntro->setRuns({{QStringLiteral("我们已向 "), false},
                          {s.shownAddress(), true},
                          {QStringLiteral(" 发送了 6 位验证码，10 分钟内有效。"), false}});
    // Set only when it differs, so typing keeps its cursor and no needless textChanged is sent.
    if (m_codeEdit->text() != s.code())
        m_codeEdit->setText(s.code());
    m_devCodeRow->setVisible(s.devCode().has_value());
    m_devCodeBox->setCode(s.devCode().value_or(QString()));
    m_codeErrorRow->setVisible(!emailStep && s.errorText().has_value());
    m_codeError->setText(s.errorText().value_or(QString()));
    m_signInButton->setLoading(s.isWorking());
    // Enabled at six characters; verify() itself refuses while a request runs.
    m_signInButton->setEnabled(s.canVerify());
    m_resendButton->setTitle(counting ? QString::number(seconds) + QStringLiteral(" 秒后可重新发送")
                                      : QStringLiteral("重新发送"));
    // Resending is blocked both while a request runs and while the countdown runs.
    m_resendButton->setEnabled(!s.isWorking() && !counting);
    // Counting, it is disabled, and a disabled button draws itself dimmed: that dimming is the
    // countdown's opacity, with nothing laid over it to dim it twice.
    m_resendButton->setDisabledOpacity(counting ? countingResendOpacity : PillButton::disabledOpacity);
    m_changeEmailButton->setEnabled(!s.isWorking());
}

std::optional<QString> LoginView::shownError() const
{
    // Reports what is actually visible on the current step; isVisibleTo(this) works even while the
    // view itself is hidden.
    const QWidget *row = m_store->step() == LoginStore::Step::Email ? m_emailErrorRow : m_codeErrorRow;
    if (!row->isVisibleTo(this))
        return std::nullopt;
    return (m_store->step() == LoginStore::Step::Email ? m_emailError : m_codeError)->text();
}

void LoginView::focusField(LoginStore::Field field)
{
    if (field == LoginStore::Field::Email)
        m_emailField->setFocus(Qt::OtherFocusReason);
    else
        m_codeEdit->setFocus(Qt::OtherFocusReason);
}

void LoginView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show made by the application, not one sent by the window system, puts the focus back
    // in the e-mail field.
    if (!event->spontaneous())
        focusField(LoginStore::Field::Email);
}

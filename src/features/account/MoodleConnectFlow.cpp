/*
 * Builds the Moodle linking screen and the consent box it uses. The flow lays out an intro, a
 * two-page StepTransition (credentials form at index 0, course selector at index 1), an error row,
 * a policy-link row and the buttons, and wires each input to its MoodleConnectStore setter. The
 * store holds all the state: each of its changed signals runs render, which reads the store and
 * sets texts, shown rows, the page and the button states. The primary button and the fields'
 * submit callbacks go through primaryAction, which decides whether the store's work is tied to the
 * flow or kept alive past it.
 */
#include "features/account/MoodleConnectFlow.h"

#include "app/ReduceMotion.h"
#include "app/WebLinks.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicMotion.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/LinkButton.h"
#include "features/account/AuthComponents.h"
#include "features/account/AuthField.h"
#include "features/account/MoodleCourseSelector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Stores the link with the selection; keeps the store until that has ended.
QCoro::Task<void> linkInBackground(Outliving<MoodleConnectStore>::Keep store)
{
    // The Keep is held for the whole coroutine, so the store stays alive until the connect
    // returns, even if the flow is deleted while it waits.
    co_await store->primaryAction();
}

// The consent box's own tick: a rounded square that fills with the accent colour when on.
class ConsentCheckbox : public QAbstractButton
{
public:
    ConsentCheckbox()
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 20x20 widget is inset by 1 to an 18x18 box, which leaves room for the focus ring
        // drawn around it.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Organic::accent);
            painter.drawRoundedRect(box, 6, 6);
            const QPixmap tick = OrganicIcon::pixmap(QStringLiteral("checkmark"), 12, Qt::white, devicePixelRatioF());
            // The 12 px tick is offset by half its size from the box centre, so it sits centred in
            // the filled square.
            painter.drawPixmap(QPointF(box.center().x() - 6, box.center().y() - 6), tick);
        } else {
            painter.setPen(QPen(Organic::neutral400, 1.5));
            painter.setBrush(Organic::bg);
            // Insetting by half the 1.5 pen width keeps the whole stroke inside the box instead of
            // letting it spill over the edge.
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Organic::accent300, 2));
            painter.setBrush(Qt::NoBrush);
            // The focus ring is drawn last, over either state, with a radius one larger so it
            // follows the box's rounded corners.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

SensitiveConsentToggle::SensitiveConsentToggle(QWidget *parent)
    : SurfaceWidget(Organic::neutral100, 16, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    m_checkbox = new ConsentCheckbox;
    m_checkbox->setAccessibleName(QStringLiteral("单独同意处理 Moodle 账号与密码"));
    // AlignTop keeps the tick beside the first line of the statement, which wraps over several
    // lines.
    row->addWidget(m_checkbox, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel *statement = plainLabel(QStringLiteral("我单独同意 Orvane 处理我的 Moodle "
                                                  "账号与密码（敏感个人信息）：仅用于以我的身份读取所选课程的课件、课程"
                                                  "信息与截止时间，加密保存，断开连接即删除。"),
                                   OrganicFont::body(12), Organic::neutral700, true);
    statement->setCursor(Qt::PointingHandCursor);
    // Kept so the event filter can tell the statement's mouse events from those of other watched
    // objects.
    m_statement = statement;
    column->addWidget(statement);
    column->addWidget(new LinkButton(QStringLiteral("查看《隐私政策》"), WebLinks::privacyMoodle(), 12), 0,
                      Qt::AlignLeft);
    row->addLayout(column, 1);

    // m_on mirrors the checkbox, and the guard keeps toggled from firing when the state has not
    // changed, for example when setOn is called with the current value.
    connect(m_checkbox, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == m_on)
            return;
        m_on = on;
        Q_EMIT toggled(on);
    });
    // One click on the statement flips the box, as a click on a checkbox's own label would.
    statement->installEventFilter(this);
}

void SensitiveConsentToggle::setOn(bool on)
{
    // Goes through the checkbox, so toggled fires only through the lambda above and only on a real
    // change.
    m_checkbox->setChecked(on);
}

bool SensitiveConsentToggle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_statement && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release is counted only if it ends inside the statement, so a press that is dragged
        // off the text flips nothing.
        if (mouse->button() == Qt::LeftButton && m_statement->rect().contains(mouse->position().toPoint()))
            m_checkbox->toggle();
        // Every release on the statement is consumed, including those that did not toggle the box.
        return true;
    }
    return SurfaceWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

MoodleConnectFlow::MoodleConnectFlow(bool showsSkip, std::function<void()> onFinished, std::function<void()> onSkip,
                                     QWidget *parent)
    : QWidget(parent)
    , m_showsSkip(showsSkip)
    , m_onSkip(std::move(onSkip))
    , m_store(std::move(onFinished))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_intro = new SpacedText(QString(), OrganicFont::body(13.5), Organic::neutral700, 3);
    column->addWidget(m_intro);
    column->addSpacing(20);

    m_stages = new StepTransition(StepTransition::Edge::None, OrganicMotion::moodleStageSpring(), Organic::neutral100);
    // Added first, so it is page 0; render selects it with index 0 while on the credentials stage.
    m_stages->addPage(buildCredentials());
    m_selector = new MoodleCourseSelector({}, {});
    // If the selector echoes a selection back, the store's equality check ends it there without a
    // loop.
    connect(m_selector, &MoodleCourseSelector::selectedChanged, m_store.get(), &MoodleConnectStore::setSelected);
    connect(m_store.get(), &MoodleConnectStore::coursesChanged, this, [this] {
        // The courses are set before the selection, so the selection can refer to the new list.
        m_selector->setCourses(m_store->courses());
        m_selector->setSelected(m_store->selected());
    });
    // Page 1, the courses stage.
    m_stages->addPage(m_selector);
    column->addWidget(m_stages);

    m_errorRow = new QWidget;
    auto *errorLayout = new QVBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 14, 0, 0);
    m_error = new ErrorLine;
    errorLayout->addWidget(m_error);
    column->addWidget(m_errorRow);

    m_policyRow = new QWidget;
    auto *policyLayout = new QVBoxLayout(m_policyRow);
    policyLayout->setContentsMargins(0, 8, 0, 0);
    m_policyLink = new LinkButton(QStringLiteral("前往 Moodle 确认协议 ↗"), WebLinks::moodlePolicy(), 12.5);
    policyLayout->addWidget(m_policyLink, 0, Qt::AlignLeft);
    column->addWidget(m_policyRow);

    column->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_back = new PillButton(QStringLiteral("返回"), QStringLiteral("arrow.left"), PillButton::Style::Ghost);
    connect(m_back, &QAbstractButton::clicked, m_store.get(), &MoodleConnectStore::goBack);
    buttons->addWidget(m_back);
    m_primary = new PillButton(QStringLiteral("验证并读取课程"), QStringLiteral("arrow.right"),
                               PillButton::Style::Accent, PillButton::Size::Large);
    // Routed through the flow's own primaryAction instead of the store's, so a connect can outlive
    // the flow.
    connect(m_primary, &QAbstractButton::clicked, this, &MoodleConnectFlow::primaryAction);
    buttons->addWidget(m_primary);
    buttons->addStretch();
    column->addLayout(buttons);

    // Without a skip button m_skip stays null, which render checks before using it.
    if (m_showsSkip) {
        column->addSpacing(10);
        auto *skipRow = new QHBoxLayout;
        skipRow->addStretch();
        m_skip = new PillButton(QStringLiteral("稍后再连接"), std::nullopt, PillButton::Style::Ghost);
        m_skip->setPillSize(PillButton::Size::Compact);
        connect(m_skip, &QAbstractButton::clicked, this, [this] {
            if (m_onSkip)
                m_onSkip();
        });
        skipRow->addWidget(m_skip);
        skipRow->addStretch();
        column->addLayout(skipRow);
    }
    connect(m_store.get(), &MoodleConnectStore::changed, this, &MoodleConnectFlow::render);
    // The first render shows the store's initial state before any signal arrives.
    render();
}

QWidget *MoodleConnectFlow::buildCredentials()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(14);
    m_usernameField = new AuthField(QStringLiteral("Moodle 用户名"), QStringLiteral("student01"),
                                    QStringLiteral("person.fill"), false, std::nullopt, [this] { primaryAction(); });
    m_passwordField = new AuthField(QStringLiteral("密码"), QStringLiteral("••••••••"), QStringLiteral("lock.fill"),
                                    true, std::nullopt, [this] { primaryAction(); });
    connect(m_usernameField, &AuthField::textChanged, m_store.get(), &MoodleConnectStore::setUsername);
    // render can write the password back into the field; the resulting textChanged reaches
    // setPassword with an equal value and stops there.
    connect(m_passwordField, &AuthField::textChanged, m_store.get(), &MoodleConnectStore::setPassword);
    fields->addWidget(m_usernameField, 1, Qt::AlignTop);
    fields->addWidget(m_passwordField, 1, Qt::AlignTop);
    column->addLayout(fields);

    column->addWidget(new AuthNotice(
        QStringLiteral("lock.fill"),
        QStringLiteral(
            "每个 Moodle 账号只能绑定一个 Orvane 账号，保存后不能自行换绑。凭据加密保存；断开同步不会解除绑定。")));

    m_consent = new SensitiveConsentToggle;
    // The consent only feeds the store; primaryEnabled on the credentials stage needs it.
    connect(m_consent, &SensitiveConsentToggle::toggled, m_store.get(), &MoodleConnectStore::setSensitiveConsent);
    column->addWidget(m_consent);

    auto *agreement = new QHBoxLayout;
    agreement->setSpacing(6);
    agreement->addStretch();
    agreement->addWidget(
        plainLabel(QStringLiteral("Moodle 提示有新的站点协议？"), OrganicFont::body(12), Organic::neutral600), 0,
        Qt::AlignVCenter);
    agreement->addWidget(new LinkButton(QStringLiteral("Moodle 确认协议 ↗"), WebLinks::moodlePolicy(), 12), 0,
                         Qt::AlignVCenter);
    agreement->addStretch();
    column->addLayout(agreement);
    return form;
}

MoodleConnectFlow::~MoodleConnectFlow()
{
    // The widgets go after this body; a store that lives on must not render into them.
    m_store->disconnect(this);
}

void MoodleConnectFlow::primaryAction()
{
    // Storing the link runs to its end even if the flow goes meanwhile; a test of the
    // credentials goes with the flow.
    if (m_store->stage() == Stage::Courses)
        linkInBackground(m_store.keep());
    else
        m_store->primaryAction();
}

void MoodleConnectFlow::render()
{
    const bool credentials = m_store->stage() == Stage::Credentials;
    const bool working = m_store->isWorking();
    const std::optional<QString> &errorText = m_store->errorText();
    // The store clears the password once a link is stored.
    if (m_passwordField->text() != m_store->password())
        m_passwordField->setText(m_store->password());
    m_intro->setText(
        credentials ? QStringLiteral("只同步你勾选课程的 Teaching 模块里的 PDF / PPT / PPTX，未选择的课程不会被读取。")
                    : QStringLiteral("选择要进入 Orvane 的课程，其余课程不会下载。"));
    // Checked on every render, so a change to reduced motion takes effect on the next step change.
    m_stages->setAnimated(!ReduceMotion::isOn());
    m_stages->setCurrentIndex(credentials ? 0 : 1);
    m_errorRow->setVisible(errorText.has_value());
    // The text is cleared when there is no error, so stale text is not shown when the row
    // reappears.
    m_error->setText(errorText.value_or(QString()));
    m_policyRow->setVisible(m_store->showsPolicyLink());

    m_back->setVisible(!credentials);
    // The store ignores goBack while working anyway; disabling the button makes that visible.
    m_back->setEnabled(!working);
    m_primary->setTitle(credentials ? QStringLiteral("验证并读取课程") : QStringLiteral("连接并同步"));
    m_primary->setPillStyle(credentials ? PillButton::Style::Accent : PillButton::Style::Ink);
    m_primary->setSymbol(credentials ? QStringLiteral("arrow.right") : QStringLiteral("arrow.triangle.2.circlepath"));
    m_primary->setLoading(working);
    // The store decides: on the credentials stage it needs consent, a username and a password, and
    // on the courses stage a selection and an uncleared password.
    m_primary->setEnabled(primaryEnabled());
    if (m_skip)
        m_skip->setEnabled(!working);
}

/*
 * Shows a warning icon, a centred plain-text message and, when a retry action is given, a button
 * that calls it. kept() finds an ErrorState that is already shown, either the widget itself or a
 * direct child, and only changes its message. The retry action is fixed at construction.
 */
#include "design/ErrorState.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ErrorState::ErrorState(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_message(new QLabel)
    , m_retryAction(std::move(retry))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 34, 20, 34);
    column->setSpacing(Space::sPlus);

    auto *icon = new QLabel;
    icon->setPixmap(OrganicIcon::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 24, Organic::accent600,
                                        devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setFont(OrganicFont::body(TextSize::body, QFont::Normal));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Organic::neutral700);
    m_message->setPalette(palette);
    m_message->setText(message);
    column->addWidget(m_message);

    // An empty std::function means no retry: no button is made and m_retry stays null.
    if (m_retryAction) {
        m_retry = new QPushButton(QStringLiteral("重试"));
        m_retry->setFont(OrganicFont::body(TextSize::body, QFont::Bold));
        QPalette buttonPalette = m_retry->palette();
        buttonPalette.setColor(QPalette::ButtonText, Organic::accent700);
        m_retry->setPalette(buttonPalette);
        // With auto-default off, the button does not become a surrounding dialog's default when it
        // takes focus, so Return there does not retry.
        m_retry->setAutoDefault(false);
        // The action is read from the member when the button is clicked, and the connection ends
        // with this widget.
        connect(m_retry, &QPushButton::clicked, this, [this] { m_retryAction(); });
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ErrorState::setMessage(const QString &message)
{
    m_message->setText(message);
}

ErrorState *ErrorState::kept(QWidget *shown, const QString &message)
{
    if (!shown)
        return nullptr;
    auto *error = qobject_cast<ErrorState *>(shown);
    if (!error)
        error = shown->findChild<ErrorState *>(QString(), Qt::FindDirectChildrenOnly);
    // A found card keeps its retry button and action; only the text changes.
    if (error)
        error->setMessage(message);
    return error;
}

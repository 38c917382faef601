#include "features/messages/DMComposer.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "features/messages/DMCircleButton.h"
#include "features/messages/DMDrafts.h"
#include "features/messages/DMMessageEditor.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// `widget` at the bottom of its column, `lift` points above it.
QVBoxLayout *bottomAligned(QWidget *widget, int lift)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, lift);
    column->addStretch(1);
    column->addWidget(widget);
    return column;
}

} // namespace

DMComposer::DMComposer(std::function<void()> send, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dmComposer"));
    fillBackground(this, Organic::bg);
    // The send button keeps room for its shadow around its circle, and the editor for its own,
    // smaller one: the margins and spacings count from the drawn shapes, not from that room.
    const QMargins sendRoom = OrganicShadow::margins(Organic::shadowMd);
    const QMargins editorRoom = OrganicShadow::margins(Organic::shadowSm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(26, std::max(0, 16 - sendRoom.top()), std::max(0, 26 - sendRoom.right()),
                               std::max(0, 22 - sendRoom.bottom()));
    column->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Attachments are not supported yet: a dimmed mark that says so and does nothing.
    SurfaceWidget *attach = symbolTile(QStringLiteral("paperclip"), 18, Organic::neutral700, Organic::neutral100,
                                       OrganicSurface::capsule, 44);
    attach->setObjectName(QStringLiteral("dmAttachPlaceholder"));
    attach->setToolTip(QStringLiteral("暂不支持附件"));
    attach->setAccessibleName(QStringLiteral("附件（暂不支持）"));
    auto *dim = new QGraphicsOpacityEffect(attach);
    dim->setOpacity(0.45);
    attach->setGraphicsEffect(dim);
    row->addLayout(bottomAligned(attach, sendRoom.bottom() + 1));
    row->addSpacing(std::max(0, 10 - editorRoom.left()));

    m_editor = new DMMessageEditor(QStringLiteral("输入消息…（Enter 发送）"), send, this);
    m_editor->setAutofocus(true);
    row->addLayout(bottomAligned(m_editor, std::max(0, sendRoom.bottom() - editorRoom.bottom())), 1);
    row->addSpacing(std::max(0, 10 - editorRoom.right() - sendRoom.left()));

    m_send = new DMCircleButton(QStringLiteral("paperplane.fill"), 46, Organic::accent, Organic::accent600, Qt::white,
                                Organic::shadowMd, QStringLiteral("发送消息 (Enter)"), this);
    m_send->setObjectName(QStringLiteral("dmSendButton"));
    // While an input method composes, the button does what Return does: nothing; the word being
    // composed is not the text yet.
    connect(m_send, &QAbstractButton::clicked, this, [this, send] {
        if (!m_editor->isComposing())
            send();
    });
    row->addLayout(bottomAligned(m_send, 0));
    column->addLayout(row);

    m_error = plainLabel(QString(), OrganicFont::body(12, QFont::DemiBold), Organic::accent700, true);
    m_error->setObjectName(QStringLiteral("dmSendError"));
    m_error->setContentsMargins(54, 0, 0, 0);
    m_error->setVisible(false);
    column->addWidget(m_error);

    connect(m_editor, &PillTextEditor::textChanged, this, [this](const QString &text) {
        updateSendButton();
        Q_EMIT draftChanged(text);
    });
    m_editor->editor()->installEventFilter(this);
    updateSendButton();
}

QString DMComposer::draft() const
{
    return m_editor->text();
}

void DMComposer::setDraft(const QString &draft)
{
    // Replacing the text would end an input method's composition and lose what it holds; the
    // editor's text wins once the composition ends.
    if (draft != m_editor->text() && !m_editor->isComposing())
        m_editor->setText(draft);
    updateSendButton();
}

void DMComposer::giveBack(const QString &sent)
{
    m_givenBack = m_givenBack.isEmpty() ? sent : DMDrafts::givenBack(m_givenBack, sent);
    if (!m_editor->isComposing())
        applyGivenBack();
}

void DMComposer::applyGivenBack()
{
    if (m_givenBack.isEmpty())
        return;
    const QString sent = std::exchange(m_givenBack, QString());
    // In front of what was typed meanwhile, whose caret, selection and undo stay with it.
    m_editor->insertAtStart(m_editor->text().isEmpty() ? sent : sent + u'\n');
}

bool DMComposer::eventFilter(QObject *watched, QEvent *event)
{
    // The editor takes the input method's event first; a composition it ended lets the held
    // text back in, around whatever the composition brought.
    if (event->type() == QEvent::InputMethod && !m_givenBack.isEmpty() && !m_forwarding) {
        m_forwarding = true;
        QCoreApplication::sendEvent(watched, event);
        m_forwarding = false;
        if (!m_editor->isComposing())
            applyGivenBack();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DMComposer::setSending(bool sending)
{
    m_sending = sending;
    updateSendButton();
}

void DMComposer::setErrorText(const std::optional<QString> &text)
{
    m_error->setText(text.value_or(QString()));
    m_error->setVisible(text.has_value());
}

void DMComposer::updateSendButton()
{
    m_send->setEnabled(!m_editor->text().trimmed().isEmpty() && !m_sending);
    m_send->setToolTip(m_sending ? QStringLiteral("正在发送") : QStringLiteral("发送消息 (Enter)"));
    m_send->setAccessibleName(m_sending ? QStringLiteral("正在发送消息") : QStringLiteral("发送消息"));
}

/*
 * Builds the new-message sheet's widgets and keeps them in step with a DMNewMessageStore. Each
 * `changed` signal runs render, which redraws the people list only when a key built from its state
 * differs, then shows any send error and sets the controls. The recipient is either preselected or
 * picked from the list, and showRecipient swaps the picker for a chip and back. Typing in the
 * search field schedules a delayed store search. The editor's Return and the send button both go
 * through send, which hands the work to a static coroutine. That coroutine holds the store and
 * reaches the sheet and shell only through QPointers, so a sheet closed mid-send is left
 * untouched.
 */
#include "features/messages/DMNewMessageSheet.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "features/messages/DMAvatar.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMPersonRow.h"
#include "network/OrvaneAPI/Community.h"
#include "network/OrvaneAPI/Messages.h"
#include "support/ErrorText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Blanks and line breaks at both ends, as the message is sent.
QString trimmedMessage(const QString &text)
{
    // QString::trimmed removes all whitespace, line breaks included, unlike the store's search
    // term, which strips only spaces and tabs. So "  hi\n" is sent as "hi", and a body of only
    // line breaks counts as empty in canSend.
    return text.trimmed();
}

} // namespace

// Every widget pointer that render and updateControls read is set before the store's signal is
// connected at the end, and render runs once there to draw the first state.
DMNewMessageSheet::DMNewMessageSheet(std::optional<CommunityPerson> preselected, OnSent onSent, ShellStore &shell,
                                     SleepClock &clock, QWidget *parent)
    : SheetFrame(QStringLiteral("新消息"), parent)
    , m_onSent(std::move(onSent))
    , m_shell(shell)
    , m_store(clock)
    , m_recipient(std::move(preselected))
{
    setObjectName(QStringLiteral("dmNewMessageSheet"));
    setSizes({minimumWidth, minimumHeight}, {idealWidth, idealHeight});
    // Escape and "取消" do nothing while the request is on its way.
    setDismissible([this] { return !m_store->isSending(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 28, 30, Space::xl);
    column->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setSpacing(Space::xsPlus);
    header->addWidget(
        plainLabel(QStringLiteral("新消息"), OrganicFont::heading(TextSize::sectionTitle), Organic::text));
    header->addWidget(plainLabel(QStringLiteral("未互相关注时，先发送一条消息请求。"),
                                 OrganicFont::body(TextSize::body), Organic::neutral700, true));
    column->addLayout(header);
    column->addSpacing(Space::lPlus);

    column->addWidget(new Eyebrow(QStringLiteral("收件人"), Organic::neutral700));
    column->addSpacing(Space::sPlus);
    m_recipientBox = new QVBoxLayout;
    m_recipientBox->setContentsMargins(0, 0, 0, 0);
    m_recipientBox->setSpacing(0);
    // The picker is built even when a person is preselected; it stays hidden until "更换" brings it
    // back, and building it also sets m_search and m_peopleList, which render reads.
    m_picker = buildPicker();
    m_recipientBox->addWidget(m_picker);
    column->addLayout(m_recipientBox);

    column->addSpacing(20);
    column->addWidget(new Eyebrow(QStringLiteral("首条消息"), Organic::neutral700));
    column->addSpacing(Space::sPlus);
    // Return is checked with canSend here and again in send, so a Return with no recipient or a
    // blank message does nothing.
    m_editor = new DMMessageEditor(QStringLiteral("简单说明你为什么想联系对方…"), [this] {
        if (canSend())
            send();
    });
    m_editor->setObjectName(QStringLiteral("dmNewMessageEditor"));
    // The editor autofocuses only when the sheet opens with a person already chosen; when it opens
    // on the picker, the editor does not take focus on first show.
    m_editor->setAutofocus(m_recipient.has_value());
    // Tied to the text so the send button turns on and off as the message goes from blank to not
    // blank.
    connect(m_editor, &PillTextEditor::textChanged, this, &DMNewMessageSheet::updateControls);
    column->addWidget(m_editor);

    column->addSpacing(Space::m);
    auto *note = new QHBoxLayout;
    note->setSpacing(9);
    note->addWidget(symbolLabel(QStringLiteral("info.circle.fill"), 13, Organic::neutral600), 0, Qt::AlignTop);
    note->addWidget(plainLabel(QStringLiteral("在对方接受前，无法发送第二条消息或附件。"),
                               OrganicFont::body(TextSize::caption), Organic::neutral700, true),
                    1, Qt::AlignTop);
    column->addLayout(note);

    // Starts hidden; render shows it only while the store holds a send error.
    m_error = plainLabel(QString(), OrganicFont::body(TextSize::smallPlus, QFont::DemiBold), Organic::accent700, true);
    m_error->setObjectName(QStringLiteral("dmNewMessageError"));
    m_error->setContentsMargins(0, Space::m, 0, 0);
    m_error->hide();
    column->addWidget(m_error);

    column->addSpacing(Space::lPlus);
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Space::sPlus);
    buttons->addStretch(1);
    m_cancel = new PillButton(QStringLiteral("取消"), std::nullopt, PillButton::Style::Outline);
    m_cancel->setObjectName(QStringLiteral("dmNewMessageCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &DMNewMessageSheet::reject);
    buttons->addWidget(m_cancel);
    m_send = new PillButton(QStringLiteral("发送"), QStringLiteral("paperplane.fill"), PillButton::Style::Accent);
    m_send->setObjectName(QStringLiteral("dmNewMessageSend"));
    m_send->setDisabledOpacity(0.5);
    connect(m_send, &QAbstractButton::clicked, this, &DMNewMessageSheet::send);
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    connect(m_store.get(), &DMNewMessageStore::changed, this, &DMNewMessageSheet::render);
    // Called before render so a preselected person's chip exists and the picker is hidden when the
    // controls are first set.
    showRecipient();
    render();
}

DMNewMessageSheet::~DMNewMessageSheet()
{
    // Searches go with the sheet; a send under way keeps the store for its own end.
    m_store->disconnect(this);
    m_store->cancelSearch();
}

bool DMNewMessageSheet::canSend() const
{
    // For example, with a recipient chosen and the text "   ", the trimmed text is empty, so this
    // gives false.
    return m_recipient && !trimmedMessage(m_editor->text()).isEmpty() && !m_store->isSending();
}

void DMNewMessageSheet::showEvent(QShowEvent *event)
{
    SheetFrame::showEvent(event);
    // Only a sheet that opens on the picker lists people at once; a chosen person waits for "更换".
    if (m_initialLoadStarted || m_recipient)
        return;
    // The flag keeps a second showing from loading again; later loads come from changeRecipient
    // and the error's retry.
    m_initialLoadStarted = true;
    // An empty search becomes no term in the store, which lists everyone.
    m_store->loadPeople(QString());
}

void DMNewMessageSheet::hideEvent(QHideEvent *event)
{
    SheetFrame::hideEvent(event);
    // This drops only a search still waiting for its delay; a load already sent runs on.
    m_store->cancelSearch();
}

void DMNewMessageSheet::render()
{
    // The list is drawn again only when what it shows changed, not when a send starts or ends.
    const Loadable<std::vector<CommunityPerson>> &people = m_store->people();
    // The key holds loaded, failed, the message, whether the search field is empty (the empty
    // list's wording depends on it), then each person's id, name and following flag. Two loaded
    // people give "1", "0", "", "1", id1, name1, "0", id2, name2, "1".
    QStringList shown{QString::number(int(people.isLoaded())), QString::number(int(people.isFailed())),
                      people.message(), QString::number(int(m_search->text().isEmpty()))};
    if (const auto *loaded = people.value())
        for (const CommunityPerson &person : *loaded)
            shown << person.id << person.name << QString::number(person.following.value_or(false));
    // The separator keeps field lists such as ["ab","c"] and ["a","bc"] from joining into the same
    // key.
    if (const QString key = shown.join(QChar(0x1f)); key != m_shownPeople) {
        m_shownPeople = key;
        renderPeople();
    }
    m_error->setText(m_store->sendError().value_or(QString()));
    m_error->setVisible(m_store->sendError().has_value());
    // Run on every render so the start and end of a send and a new error all reach the buttons.
    updateControls();
}

QWidget *DMNewMessageSheet::buildPicker()
{
    auto *picker = new QWidget;
    auto *stack = new QVBoxLayout(picker);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Space::sPlus);
    m_search = new PillTextField(QStringLiteral("搜索同学（姓名或专业）…"), QStringLiteral("magnifyingglass"));
    m_search->setObjectName(QStringLiteral("dmNewMessageSearch"));
    connect(m_search, &PillTextField::textChanged, this, [this](const QString &text) {
        // scheduleSearch drops the previous waiting search, so only the text as it stands 0.35 s
        // after the last keystroke is loaded.
        m_store->scheduleSearch(text);
        // An empty list's words follow what is typed.
        render();
    });
    stack->addWidget(m_search);

    auto *content = new QWidget;
    m_peopleList = new QVBoxLayout(content);
    m_peopleList->setContentsMargins(Space::xxs, Space::xxs, Space::xxs, Space::xxs);
    m_peopleList->setSpacing(Space::xsPlus);
    m_peopleScroll = scrollArea(content);
    m_peopleScroll->setObjectName(QStringLiteral("dmNewMessagePeople"));
    // The list is held between 160 and 260 points tall, with its scroll bar always shown.
    m_peopleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_peopleScroll->setMinimumHeight(160);
    m_peopleScroll->setMaximumHeight(260);
    // The list keeps the ground of its own that it always had.
    fillBackground(content, Organic::bg);
    fillBackground(m_peopleScroll->viewport(), Organic::bg);
    stack->addWidget(m_peopleScroll);
    return picker;
}

// This also sets m_change, which showRecipient clears and updateControls enables; there is only
// ever one chip.
QWidget *DMNewMessageSheet::buildChip(const CommunityPerson &person)
{
    auto *chip = new SurfaceWidget(Organic::sage200, 22);
    chip->setObjectName(QStringLiteral("dmNewMessageRecipient"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(Space::mPlus, Space::m, Space::sPlus, Space::m);
    row->setSpacing(Space::m);
    row->addWidget(dmAvatar(person, false, 40, false));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(plainLabel(person.name, OrganicFont::body(14.5, QFont::Bold), Organic::text));
    // When the person has no programme line, the chip shows the name alone.
    const QString line = DMPersonRow::programmeLine(person);
    if (!line.isEmpty())
        texts->addWidget(plainLabel(line, OrganicFont::body(TextSize::caption), Organic::neutral600));
    row->addLayout(texts, 1);
    m_change =
        new PillButton(QStringLiteral("更换"), std::nullopt, PillButton::Style::Ghost, PillButton::Size::Compact);
    m_change->setObjectName(QStringLiteral("dmNewMessageChange"));
    connect(m_change, &QAbstractButton::clicked, this, &DMNewMessageSheet::changeRecipient);
    row->addWidget(m_change);
    return chip;
}

void DMNewMessageSheet::showRecipient()
{
    // Both pointers are cleared with the discarded chip so updateControls never touches a button
    // that is going away.
    if (m_chip) {
        discardWidget(m_chip);
        m_chip = nullptr;
        m_change = nullptr;
    }
    if (m_recipient) {
        m_chip = buildChip(*m_recipient);
        m_recipientBox->addWidget(m_chip);
        m_chip->show();
    }
    // The picker shows only while no one is chosen; the chip sits in the same box below it.
    m_picker->setVisible(!m_recipient);
    updateControls();
}

void DMNewMessageSheet::renderPeople()
{
    const Loadable<std::vector<CommunityPerson>> &state = m_store->people();
    // On failure ErrorState::kept is asked first; when it answers true, the list is left as it is
    // and not rebuilt.
    if (state.isFailed() && ErrorState::kept(m_peopleList->parentWidget(), state.message()))
        return;
    clearLayout(m_peopleList);
    renderPeopleItems();
    // At once, not on the layout's next turn: what the sheet shows follows its state.
    for (int i = 0; i < m_peopleList->count(); ++i) {
        if (QWidget *item = m_peopleList->itemAt(i)->widget())
            item->show();
    }
}

void DMNewMessageSheet::renderPeopleItems()
{
    const Loadable<std::vector<CommunityPerson>> &state = m_store->people();
    // There are three cases: a loaded list (an empty-state message, or one row per person), a
    // failure with a retry, or a loading line.
    if (const auto *people = state.value()) {
        if (people->empty()) {
            // The text as typed decides, so a search of only spaces still reads as a search.
            auto *empty =
                m_search->text().isEmpty()
                    ? new EmptyState(QStringLiteral("暂时没有可联系的同学"),
                                     QStringLiteral("同学完成个人资料后会出现在这里。"))
                    : new EmptyState(QStringLiteral("没有匹配的同学"), QStringLiteral("换个名字或专业试试。"));
            m_peopleList->addWidget(empty);
        }
        for (const CommunityPerson &person : *people) {
            auto *row = new DMPersonRow(person, false);
            // The person is captured by value, so a click picks that person even after the list
            // has been redrawn from a newer answer.
            connect(row, &QAbstractButton::clicked, this, [this, person] {
                m_recipient = person;
                showRecipient();
            });
            m_peopleList->addWidget(row);
        }
        // The stretch keeps the rows at the top of the scroll area.
        m_peopleList->addStretch(1);
    } else if (state.isFailed()) {
        // The retry loads with the search text current at the time of the click.
        m_peopleList->addWidget(new ErrorState(state.message(), [this] { startLoad(); }));
    } else {
        m_peopleList->addWidget(new LoadingState(QStringLiteral("正在读取同学名单…")));
    }
}

void DMNewMessageSheet::updateControls()
{
    const bool sending = m_store->isSending();
    m_editor->setSendable(!sending);
    m_cancel->setEnabled(!sending);
    if (m_change)
        m_change->setEnabled(!sending);
    // While sending the button stays at full strength, turning; it is only dimmed when it
    // cannot send.
    m_send->setLoading(sending);
    // While sending, the button stays enabled so it is not dimmed; a click then reaches send,
    // which returns because canSend is false.
    m_send->setEnabled(sending || canSend());
}

void DMNewMessageSheet::startLoad()
{
    // The current text loads at once, without the search delay.
    m_store->loadPeople(m_search->text());
}

void DMNewMessageSheet::changeRecipient()
{
    // Changing the recipient is refused mid-send, matching the disabled "更换" button.
    if (m_store->isSending())
        return;
    m_recipient.reset();
    showRecipient();
    // A preselected sheet skipped the first load, so the list is loaded here when it has not
    // loaded yet; a failed list is also loaded again.
    if (!m_store->people().isLoaded())
        startLoad();
}

void DMNewMessageSheet::send()
{
    // While an input method composes, "发送" does what Return does: nothing.
    if (!m_recipient || !canSend() || m_editor->isComposing())
        return;
    // The sheet's fields are read only here, before any suspension; after that, the coroutine
    // holds copies, the store's keep and QPointers.
    sendInBackground(m_store.keep(), QPointer<DMNewMessageSheet>(this), QPointer<ShellStore>(&m_shell), m_onSent,
                     m_recipient->id, trimmedMessage(m_editor->text()));
}

QCoro::Task<void> DMNewMessageSheet::sendInBackground(Outliving<DMNewMessageStore>::Keep store,
                                                      QPointer<DMNewMessageSheet> sheet, QPointer<ShellStore> shell,
                                                      OnSent onSent, QString recipientId, QString body)
{
    // send answers false both when another send runs and when the request failed; the error
    // reaches the sheet through the store's `changed`.
    const bool sent = co_await store->send(recipientId, body, onSent);
    if (!sent)
        co_return;
    if (shell)
        shell->toasts().show(QStringLiteral("消息请求已发送"));
    // The toast shows even when the sheet has gone; accept runs only if the sheet still exists.
    if (sheet)
        sheet->accept();
}

/*
 * Builds the profile identity form (an avatar disc button, a nickname field in a capsule, hint and
 * error lines and a save button) and the sheet that shows it in a scroll view. The form saves
 * nothing itself: its ProfileStore holds the chosen JPEG bytes, the error text and the saving
 * state, and every store or session change leads to render(), which rewrites all widgets from that
 * state and emits changed(). Choosing a picture runs the picker and then the background JPEG
 * conversion through m_requests, and each pick is tagged with a fresh UUID so that only the latest
 * one writes to the store. The sheet's destructor lets a save that is still running finish without
 * the sheet and report through a toast.
 */
#include "features/account/ProfileIdentityForm.h"

#include "app/ShellStore.h"
#include "design/AvatarPicture.h"
#include "design/Eyebrow.h"
#include "design/FocusRingButton.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadowCaster.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/SheetHeader.h"
#include "features/account/AuthComponents.h"
#include "features/account/ProfileAvatar.h"
#include "features/account/ProfileStore.h"
#include "network/APIClient.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Button titles for photo preparation and saving. They are used only when the store or form has no
// stage text of its own (see the value_or calls in render()).
const QString preparingPhotoText = QStringLiteral("正在处理照片…");
const QString optimizingPhotoText = QStringLiteral("正在优化照片…");
const QString savingText = QStringLiteral("正在保存…");
// render() picks changeAvatarText when hasAvatar() holds and uploadAvatarText otherwise, for the
// pill's title and the disc's tooltip and accessible name.
const QString changeAvatarText = QStringLiteral("更换头像");
const QString uploadAvatarText = QStringLiteral("上传头像");

} // namespace

namespace ProfileIdentityDetail {

// The avatar disc with its badge, as one button. It is laid over a 108-point slot of the card's
// row and reaches a few points past it on every side, so the badge's offset and the hover scale
// are not cut at the slot's edges while the disc lines up with the row exactly.
class AvatarButton : public FocusRingButton
{
public:
    // discSize is also the slot's fixed side. The overhang pads each side, so the button is 108 +
    // 2 * 6 = 120 points square.
    static constexpr qreal discSize = 108;
    static constexpr int overhang = 6;
    // At full hover the disc is drawn 3% larger about its centre: 108 * 1.03 ≈ 111.2 points, about
    // 1.6 points more on each side, which the 6-point overhang holds.
    static constexpr qreal hoverScale = 1.03;
    static constexpr int hoverDurationMs = 180;

    // The button is a child of the slot's parent, not of the slot, so it can reach past the slot's
    // bounds. The slot only reserves layout space and lets mouse events through.
    AvatarButton(bool embedded, QWidget *slot)
        : FocusRingButton(slot->parentWidget())
        , m_embedded(embedded)
        , m_slot(slot)
        , m_hover(new HoverState(this, hoverDurationMs))
        , m_picture(discSize)
    {
        // A finished load or a reset of the remote picture repaints the disc.
        connect(&m_picture, &AvatarPicture::changed, this, qOverload<>(&QWidget::update));
        setCursor(Qt::PointingHandCursor);
        // TabFocus: reached with Tab, but a mouse click does not give it focus.
        setFocusPolicy(Qt::TabFocus);
    }

    // Keeps the button over its slot.
    void follow()
    {
        // The slot and the button share a parent, so the slot's geometry can be used directly with
        // no coordinate mapping.
        setGeometry(m_slot->geometry().adjusted(-overhang, -overhang, overhang, overhang));
        // Matches the slot's visibility relative to the shared parent, so a hidden slot hides the
        // button too.
        setVisible(m_slot->isVisibleTo(parentWidget()));
        // Kept above its siblings so the overhang paints over them and takes clicks first.
        raise();
    }

    void setPreview(const QImage &preview)
    {
        m_preview = preview;
        update();
    }

    void setInitials(const QString &initials)
    {
        // render() calls this on every state change. An unchanged value returns early and skips a
        // repaint.
        if (initials == m_initials)
            return;
        m_initials = initials;
        update();
    }

    void setPreparing(bool preparing)
    {
        if (preparing == m_preparing)
            return;
        m_preparing = preparing;
        update();
    }

    // The current avatar's address (already checked against the host rule); a new address drops
    // the picture shown and loads the new one once the button is shown.
    void setRemoteURL(const std::optional<QUrl> &url)
    {
        // Same address: no reset and no reload. A new one clears the old picture so that it never
        // shows under the new address. While the button is hidden, loading waits for showEvent.
        if (url == m_remoteURL)
            return;
        m_remoteURL = url;
        m_picture.reset();
        update();
        if (isVisible())
            loadRemote();
    }

    bool hasRemotePicture() const { return !m_picture.image().isNull(); }
    bool isHovering() const { return m_hover->isHovering(); }
    // Eases from 1 with no hover to hoverScale at full hover. With progress 0.5 this gives 1 +
    // 0.03 * 0.5 = 1.015.
    qreal currentScale() const { return 1 + (hoverScale - 1) * m_hover->progress(); }

    QSize sizeHint() const override
    {
        // 108 + 2 * 6 = 120 points on each side.
        const int side = int(discSize) + 2 * overhang;
        return {side, side};
    }

protected:
    QRectF discRect() const { return {qreal(overhang), qreal(overhang), discSize, discSize}; }

    QRectF badgeRect() const
    {
        const QRectF disc = discRect();
        // A 34-point badge at the disc's lower right, pushed 2 points past its edge. The disc is
        // (6, 6, 108, 108), so its right edge is 114 and the badge spans 82..116. With the 3-point
        // pen the badge reaches 117.5, and at full hover 60 + 57.5 * 1.03 ≈ 119.2, still inside
        // 120.
        return {disc.right() - 34 + 2, disc.bottom() - 34 + 2, 34, 34};
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF disc = discRect();
        const QPointF centre = disc.center();
        // Scaling about the disc's centre keeps the hover growth centred. Everything drawn after
        // this, including the badge and the focus ring, grows with it.
        painter.translate(centre);
        const qreal grown = currentScale();
        painter.scale(grown, grown);
        painter.translate(-centre);

        QPainterPath circle;
        circle.addEllipse(disc);
        // A newly chosen preview takes precedence over the downloaded avatar. With neither, the
        // disc shows the initials on a plain fill.
        const QImage &picture = !m_preview.isNull() ? m_preview : m_picture.image();
        if (!picture.isNull()) {
            // Fill the disc, keeping the aspect ratio; the circle crops what sticks out.
            const QSizeF source = picture.size();
            // Cover fit: the larger ratio makes the shorter side fill the disc. For a 400x300
            // image the ratios are 0.27 and 0.36; 0.36 gives 144x108, and 18 points on each side
            // fall outside the clip.
            const qreal scale = std::max(disc.width() / source.width(), disc.height() / source.height());
            const QSizeF drawn = source * scale;
            painter.save();
            painter.setClipPath(circle);
            painter.drawImage(QRectF(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture);
            painter.restore();
        } else {
            painter.fillPath(circle, Organic::sage200);
            painter.setFont(OrganicFont::fixedHeading(32));
            painter.setPen(Organic::sage800);
            painter.drawText(disc, Qt::AlignCenter | Qt::TextSingleLine, m_initials);
        }
        painter.setBrush(Qt::NoBrush);
        // A 4-point rim over the picture's edge. Its colour follows whether the form sits on an
        // embedded surface.
        painter.setPen(QPen(m_embedded ? Organic::neutral100 : Organic::neutral200, 4));
        painter.drawEllipse(disc);

        const QRectF badge = badgeRect();
        // The badge's outline uses the card's own surface colour (bg when embedded, neutral100
        // otherwise), so it reads as a gap between the badge and the disc.
        painter.setPen(QPen(m_embedded ? Organic::bg : Organic::neutral100, 3));
        painter.setBrush(Organic::accent);
        painter.drawEllipse(badge);
        const qreal icon = 14;
        painter.drawPixmap(
            QRectF(badge.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
            OrganicIcon::pixmap(m_preparing ? QStringLiteral("hourglass") : QStringLiteral("camera.fill"), icon,
                                Qt::white, devicePixelRatioF() * grown),
            QRectF());

        if (showsFocusRing()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Organic::accent, 2));
            // The ring sits 3 points outside the disc and is drawn only when FocusRingButton
            // reports keyboard focus.
            painter.drawEllipse(disc.adjusted(-3, -3, 3, 3));
        }
    }

    bool hitButton(const QPoint &pos) const override
    {
        // Only the disc and the badge accept clicks. The square corners of the padded button do
        // not.
        QPainterPath area;
        area.addEllipse(discRect());
        area.addEllipse(badgeRect());
        return area.contains(QPointF(pos));
    }

    void showEvent(QShowEvent *event) override
    {
        // Each showing calls loadRemote() again with the current address, because setRemoteURL
        // does not load while the button is hidden.
        QAbstractButton::showEvent(event);
        loadRemote();
    }

private:
    void loadRemote()
    {
        if (m_remoteURL)
            m_picture.load(m_remoteURL->toString());
    }

    bool m_embedded;
    QWidget *m_slot;
    // Set from the form's decoded preview; when not null it is drawn instead of the remote
    // picture.
    QImage m_preview;
    QString m_initials;
    bool m_preparing = false;
    HoverState *m_hover;
    std::optional<QUrl> m_remoteURL;
    // Loads and holds the remote avatar at disc size; its changed signal triggers a repaint.
    AvatarPicture m_picture;
};

// The capsule around the nickname entry; its outline follows the entry's keyboard focus.
class NameCapsule : public QWidget
{
public:
    NameCapsule(bool embedded, QLineEdit *entry)
        : m_embedded(embedded)
        , m_entry(entry)
    {
        // A 48-point capsule with 18-point side padding. Adding the entry to this layout makes it
        // the capsule's child.
        setFixedHeight(48);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 0, 18, 0);
        row->setSpacing(0);
        row->addWidget(entry);
    }

    // Reads the entry's focus at paint time. The form repaints the capsule on FocusIn and FocusOut
    // through its event filter.
    bool isFocused() const { return m_entry->hasFocus(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = isFocused();
        const qreal width = focused ? 2 : 1.5;
        // The rect is inset by half the pen width so the stroke stays inside the widget. Focused:
        // a 2-point pen, a 46-point tall capsule and a radius of 23, which gives fully round ends.
        const QRectF capsule = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const qreal radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_embedded ? Organic::bg : Organic::neutral100);
        // Filled with no pen first, then stroked, so the focus colour only changes the outline.
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setPen(QPen(focused ? Organic::accent : Organic::neutral300, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
    }

private:
    bool m_embedded;
    QLineEdit *m_entry;
};

} // namespace ProfileIdentityDetail

using ProfileIdentityDetail::AvatarButton;
using ProfileIdentityDetail::NameCapsule;

// ---------------------------------------------------------------------------------------------

ProfileIdentityForm::ProfileIdentityForm(Session &session, bool requiresAvatar, bool markComplete,
                                         const QString &submitTitle, bool embedded, std::function<void()> onSaved,
                                         QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_submitTitle(submitTitle)
    , m_embedded(embedded)
    , m_onSaved(std::move(onSaved))
    , m_picker(&ProfileAvatarPicker::pickImageData)
    , m_store(new ProfileStore(session, requiresAvatar, markComplete, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With AlignTop below, any spare height goes under the last block instead of spreading the
    // spacing.
    column->setSpacing(20);
    // A taller host leaves its extra height below the form rather than between the blocks.
    column->setAlignment(Qt::AlignTop);

    // 1. Identity card: the avatar beside the title, the explanation and the change button.
    auto *card = new SurfaceWidget(embedded ? Organic::bg : Organic::neutral100, 30);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(22, 22, 22, 22);
    cardRow->setSpacing(22);
    // The slot reserves the 108-point square in the row and passes mouse events through. The
    // AvatarButton laid over it takes the clicks, and the event filter keeps the button on top of
    // the slot.
    m_avatarSlot = new QWidget;
    m_avatarSlot->setFixedSize(int(AvatarButton::discSize), int(AvatarButton::discSize));
    m_avatarSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardRow->addWidget(m_avatarSlot, 0, Qt::AlignVCenter);
    m_avatarButton = new AvatarButton(embedded, m_avatarSlot);
    m_avatarSlot->installEventFilter(this);
    // The disc and the pill button both start a pick.
    connect(m_avatarButton, &QAbstractButton::clicked, this, &ProfileIdentityForm::pickAvatar);

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(6);
    // markComplete chooses between the two titles.
    m_title = plainLabel(markComplete ? QStringLiteral("先让同学认识你") : QStringLiteral("更新你的个人资料"),
                         OrganicFont::heading(22), Organic::text, true);
    textColumn->addWidget(m_title);
    textColumn->addWidget(
        new SpacedText(QStringLiteral("昵称会展示在课程、笔记与社区中；头像存储在 Orvane 的私有对象存储中。"),
                       OrganicFont::body(12.5), Organic::neutral700, 3));
    textColumn->addSpacing(6);
    m_changeButton = new PillButton(uploadAvatarText, QStringLiteral("photo.badge.plus"), PillButton::Style::Soft,
                                    PillButton::Size::Compact);
    connect(m_changeButton, &QAbstractButton::clicked, this, &ProfileIdentityForm::pickAvatar);
    textColumn->addWidget(m_changeButton, 0, Qt::AlignLeft);
    cardRow->addLayout(textColumn, 1);
    column->addWidget(card);
    // The drop shadow is used only on the free-standing card.
    if (!embedded) {
        auto *shadow = new OrganicShadowCaster(card, 30);
        shadow->setShadows({Organic::shadowSm});
    }

    // 2. Nickname block.
    auto *nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(8);
    nameBlock->addWidget(new Eyebrow(QStringLiteral("昵称"), Organic::neutral700));
    m_nameEdit = new QLineEdit;
    m_nameEdit->setFrame(false);
    m_nameEdit->setPlaceholderText(QStringLiteral("例如：Tovik"));
    m_nameEdit->setAccessibleName(QStringLiteral("昵称"));
    m_nameEdit->setFont(OrganicFont::body(15));
    m_nameEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette entryPalette = m_nameEdit->palette();
    entryPalette.setColor(QPalette::Base, Qt::transparent);
    entryPalette.setColor(QPalette::Text, Organic::text);
    m_nameEdit->setPalette(entryPalette);
    // The filter repaints the capsule on focus changes and turns Return into a save.
    m_nameEdit->installEventFilter(this);
    m_nameCapsule = new NameCapsule(embedded, m_nameEdit);
    nameBlock->addWidget(m_nameCapsule);
    nameBlock->addWidget(plainLabel(QStringLiteral("支持中文或英文，最多 80 个字符，可随时修改。"),
                                    OrganicFont::body(11.5), Organic::neutral600, true));
    // Always built. render() shows it only while isNameTooLong() holds.
    m_lengthError =
        plainLabel(ProfileStore::nameTooLongText(), OrganicFont::body(11.5, QFont::DemiBold), Organic::accent700, true);
    nameBlock->addWidget(m_lengthError);
    column->addLayout(nameBlock);
    // Each keystroke re-renders, so the length error and the save button's enabled state follow
    // the text at once.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ProfileIdentityForm::render);

    // 3. Where the picture goes.
    column->addWidget(
        new AuthNotice(QStringLiteral("lock.shield.fill"),
                       QStringLiteral("头像通过受保护的地址写入 Orvane 私有 OSS，对外展示地址不会泄露存储凭据。")));

    // 4. A chosen picture waits for the save.
    m_chosenHint = new QWidget;
    auto *hintRow = new QHBoxLayout(m_chosenHint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(7);
    hintRow->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 13, Organic::sage700), 0, Qt::AlignVCenter);
    hintRow->addWidget(plainLabel(QStringLiteral("头像已选择，将在保存时上传。"),
                                  OrganicFont::body(12.5, QFont::DemiBold), Organic::sage700, true),
                       1, Qt::AlignVCenter);
    column->addWidget(m_chosenHint);

    // 5. The one error line.
    m_error = new ErrorLine;
    column->addWidget(m_error);

    // 6. Save.
    m_primaryButton = new PillButton(submitTitle, std::nullopt, PillButton::Style::Ink, PillButton::Size::Large);
    connect(m_primaryButton, &QAbstractButton::clicked, this, &ProfileIdentityForm::save);
    column->addWidget(m_primaryButton);

    // The initials come from the signed-in user, so a user change re-renders.
    connect(&m_session, &Session::userChanged, this, &ProfileIdentityForm::render);
    // updatePreview only decodes the picture; the disc takes it at the next render().
    connect(m_store, &ProfileStore::avatarChanged, this, &ProfileIdentityForm::updatePreview);
    connect(m_store, &ProfileStore::changed, this, &ProfileIdentityForm::render);
    connect(m_store, &ProfileStore::saved, this, [this] {
        if (m_onSaved) {
            // A copy: the host may take the form down from its callback (a sheet closing).
            const std::function<void()> onSaved = m_onSaved;
            onSaved();
        }
    });
    // Brings every widget in line with the store before the first showing.
    render();
}

ProfileIdentityForm::~ProfileIdentityForm() = default;

void ProfileIdentityForm::setPicker(Picker picker)
{
    // A null picker restores the default.
    m_picker = picker ? picker : &ProfileAvatarPicker::pickImageData;
}

QAbstractButton *ProfileIdentityForm::avatarButton() const
{
    return m_avatarButton;
}

QString ProfileIdentityForm::name() const
{
    return m_nameEdit->text();
}

bool ProfileIdentityForm::isHoveringAvatar() const
{
    return m_avatarButton->isHovering();
}

bool ProfileIdentityForm::isNameFocused() const
{
    return m_nameEdit->hasFocus();
}

QString ProfileIdentityForm::initials() const
{
    // Derived from the normalised name and the current user on every call.
    return ProfileStore::initialsFor(normalizedName(), m_session.user());
}

bool ProfileIdentityForm::isNameTooLong() const
{
    // Counted by ProfileStore::characterCount, not QString::length. A name of exactly
    // maximumNameLength still passes.
    return ProfileStore::characterCount(normalizedName()) > ProfileStore::maximumNameLength;
}

bool ProfileIdentityForm::canSubmit() const
{
    // All must hold: no photo is being prepared, the normalised name is not empty, and it is
    // within the limit.
    return !m_preparingPhoto && !normalizedName().isEmpty() && !isNameTooLong();
}

ProfileIdentityForm::DiscContent ProfileIdentityForm::discContent() const
{
    // A new preview comes first, then an existing avatar's address, then the placeholder.
    if (!m_preview.isNull())
        return DiscContent::NewAvatar;
    if (existingAvatarURL())
        return DiscContent::CurrentAvatar;
    return DiscContent::Placeholder;
}

bool ProfileIdentityForm::isCurrentAvatarLoaded() const
{
    return m_avatarButton->hasRemotePicture();
}

QString ProfileIdentityForm::discLabel(DiscContent content)
{
    switch (content) {
    case DiscContent::NewAvatar:
        return QStringLiteral("新头像预览");
    case DiscContent::CurrentAvatar:
        return QStringLiteral("当前头像");
    case DiscContent::Placeholder:
        break;
    }
    return QStringLiteral("头像占位符");
}

bool ProfileIdentityForm::isLengthErrorShown() const
{
    // Visible relative to the form, so the answer holds even while the form itself is not on
    // screen.
    return m_lengthError->isVisibleTo(this);
}

bool ProfileIdentityForm::isAvatarChosenHintShown() const
{
    return m_chosenHint->isVisibleTo(this);
}

bool ProfileIdentityForm::isErrorShown() const
{
    return m_error->isVisibleTo(this);
}

void ProfileIdentityForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field is filled from the signed-in user once; later showings keep what was typed.
    if (!m_didSeedName) {
        m_didSeedName = true;
        const std::optional<OrvaneUser> &user = m_session.user();
        // No signed-in user leaves the field empty.
        m_nameEdit->setText(user ? user->name : QString());
    }
}

bool ProfileIdentityForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_avatarSlot) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The button is not in the layout, so it must move, resize, show and hide along with
            // the slot.
            m_avatarButton->follow();
            break;
        default:
            break;
        }
    } else if (watched == m_nameEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The capsule's outline depends on the entry's focus.
            m_nameCapsule->update();
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return saves and goes no further: a sheet's dialog must not take it as well.
                if (!key->isAutoRepeat())
                    save();
                // The key press is consumed even when it is an auto-repeat, so holding Return
                // starts only one save.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Saving

void ProfileIdentityForm::save()
{
    // The picture being prepared would be left out of the save.
    if (m_preparingPhoto)
        return;
    m_store->save(name());
}

// ---------------------------------------------------------------------------------------------
// Choosing a picture

void ProfileIdentityForm::pickAvatar()
{
    // No new pick while a conversion runs or a save is under way.
    if (m_preparingPhoto || m_store->isSaving())
        return;
    // The panel does not lock the form: a second pick may start while it is open, and the
    // latest pick owns the form.
    const QUuid operationID = QUuid::createUuid();
    m_photoOperationID = operationID;
    m_photoOperationEnded = false;
    // Observers see the new photoOperationID before the panel opens.
    Q_EMIT changed();
    // The task is not awaited: the pick runs on its own, and m_requests drops it if the form goes
    // away.
    runPick(operationID);
}

QCoro::Task<void> ProfileIdentityForm::runPick(QUuid operationID)
{
    // Unkeyed: overlapping picks must not cancel one another.
    const QString kind;
    // Copied first, so a setPicker during this pick does not change which picker runs.
    const Picker picker = m_picker;
    QWidget *parent = this;
    std::optional<QByteArray> picked;
    std::optional<QString> failure;
    try {
        // Waits for the panel. A thrown ProfileAvatarError (or any std::exception) becomes the
        // error text below.
        picked = co_await m_requests.run(kind, picker, parent);
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (failure) {
        endPickWithoutConversion(operationID);
        m_store->setErrorText(failure);
        co_return;
    }
    // Cancelled: no error. render() refreshes the button states, because endPickWithoutConversion
    // does not render.
    if (!picked) {
        endPickWithoutConversion(operationID);
        render();
        co_return;
    }
    const QByteArray bytes = *picked;
    co_await prepare(bytes, operationID);
}

void ProfileIdentityForm::endPickWithoutConversion(const QUuid &operationID)
{
    // A pick that has been superseded changes nothing here.
    if (m_photoOperationID != operationID)
        return;
    // An older pick's conversion may have set the preparing state meanwhile; its result will be
    // dropped, so the form must not wait for it.
    m_photoOperationEnded = true;
    m_preparingPhoto = false;
    m_photoStage.reset();
}

QCoro::Task<void> ProfileIdentityForm::prepare(QByteArray data, QUuid operationID)
{
    // Set for any pick, stale or not. Either this conversion or the latest pick's end clears it.
    m_preparingPhoto = true;
    m_photoStage = optimizingPhotoText;
    // A new conversion clears an earlier error.
    m_store->setErrorText(std::nullopt);

    const QString kind;
    const auto convert = &ProfileAvatarProcessor::jpegInBackground;
    // jpegInBackground converts on a pool thread and resumes here on the form's thread.
    const std::variant<QByteArray, ProfileAvatarError::Kind> jpeg = co_await m_requests.run(kind, convert, data);

    // Checked after the wait, because another pick may have started meanwhile.
    const bool latest = m_photoOperationID == operationID;
    if (latest) {
        if (const QByteArray *bytes = std::get_if<QByteArray>(&jpeg)) {
            m_store->setAvatarData(*bytes);
        } else {
            // An earlier chosen picture goes too: the user asked for another one.
            m_store->setAvatarData(std::nullopt);
            // The error's kind turns into its user-facing text.
            m_store->setErrorText(ProfileAvatarError::text(std::get<ProfileAvatarError::Kind>(jpeg)));
        }
        m_photoOperationEnded = true;
    }
    // A stale conversion leaves the preparing state to the latest pick, unless that pick has
    // already ended; otherwise nothing would ever end it.
    if (latest || m_photoOperationEnded) {
        // For example, panels A and B are both open, and A returns a file and starts converting.
        // If B is cancelled, it marks ended, so A's dropped result clears the state again. If B is
        // still open or converting, ended stays false and A leaves the state to B.
        m_preparingPhoto = false;
        m_photoStage.reset();
    }
    // Runs for stale results too, so the preparing state shown matches the flags.
    render();
}

void ProfileIdentityForm::updatePreview()
{
    // Bytes that are no image show no preview; the disc falls back to the current avatar. The
    // preview keeps no more pixels than a sharp disc on a fine screen needs.
    const std::optional<QByteArray> &data = m_store->avatarData();
    // Bytes that QImage cannot decode give a null image.
    m_preview = data ? QImage::fromData(*data) : QImage();
    // Three times the disc: 108 * 3 = 324 pixels. A 4000x3000 photo becomes 432x324. A photo with
    // either side at 324 or less is kept as it is.
    const int keep = int(std::ceil(AvatarButton::discSize * 3));
    if (m_preview.width() > keep && m_preview.height() > keep)
        m_preview = m_preview.scaled(keep, keep, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// ---------------------------------------------------------------------------------------------

void ProfileIdentityForm::render()
{
    const bool avatar = hasAvatar();
    const QString avatarAction = avatar ? changeAvatarText : uploadAvatarText;

    const bool saving = m_store->isSaving();
    // The disc is locked while a photo is prepared or a save runs.
    m_avatarButton->setEnabled(!m_preparingPhoto && !saving);
    m_avatarButton->setToolTip(avatarAction);
    m_avatarButton->setAccessibleName(avatarAction);
    m_avatarButton->setAccessibleDescription(discLabel(discContent()));
    m_avatarButton->setPreview(m_preview);
    // setRemoteURL and the other setters return early on unchanged values, so re-rendering on
    // every keystroke does not reload the picture.
    m_avatarButton->setRemoteURL(existingAvatarURL());
    m_avatarButton->setInitials(initials());
    m_avatarButton->setPreparing(m_preparingPhoto);

    // While preparing, the pill shows the stage text, or the general preparing text when there is
    // none.
    m_changeButton->setTitle(m_preparingPhoto ? m_photoStage.value_or(preparingPhotoText) : avatarAction);
    m_changeButton->setSymbol(avatar ? QStringLiteral("arrow.triangle.2.circlepath")
                                     : QStringLiteral("photo.badge.plus"));
    m_changeButton->setLoading(m_preparingPhoto);
    m_changeButton->setEnabled(!saving);

    m_lengthError->setVisible(isNameTooLong());
    const std::optional<QString> &error = m_store->errorText();
    // The chosen-picture hint gives way to any error.
    m_chosenHint->setVisible(m_store->avatarData().has_value() && !error);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));

    // While saving, the store's stage text is used, with the general saving text as a fallback.
    m_primaryButton->setTitle(saving ? m_store->saveStage().value_or(savingText) : m_submitTitle);
    m_primaryButton->setLoading(saving);
    m_primaryButton->setEnabled(canSubmit());
    // Emitted on every render, since any of the form's state may have changed.
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------

ProfileEditorSheet::ProfileEditorSheet(Session &session, ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
{
    fillBackground(this, Organic::bg);
    setMinimumSize(minimumSheetSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header =
        SheetHeader::atTop(QStringLiteral("个人资料"), QStringLiteral("昵称和头像会同步到网页端、课程、笔记与社区。"),
                           [this] { dismiss(); });
    column->addWidget(m_header);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. Scroll bars stay hidden, but the content can still
    // scroll when it is taller.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(scroll->viewport(), Organic::bg);
    auto *content = new QWidget;
    fillBackground(content, Organic::bg);
    // Marks the content as the ground that the cards' shadows are cast onto.
    content->setProperty(OrganicShadowCaster::groundProperty, true);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(32, 4, 32, 32);
    contentColumn->setSpacing(0);
    // A sheet form: no required avatar, no completion mark, and not embedded, so it uses the
    // neutral card colour and the shadow.
    m_form = new ProfileIdentityForm(session, false, false, QStringLiteral("保存"), false, [this] {
        // The toast comes before dismiss(), which closes the window.
        m_shell.toasts().show(QStringLiteral("个人资料已更新"));
        dismiss();
    });
    contentColumn->addWidget(m_form);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

ProfileEditorSheet::~ProfileEditorSheet()
{
    // The form still exists here, because QWidget deletes the sheet's children only after this
    // body has run.
    ProfileStore *store = m_form->store();
    if (!store->isSaving())
        return;
    // Detached so that the form's deletion does not take the store with it. From here on it
    // deletes itself when the save ends.
    store->setParent(nullptr);
    // The shell may be gone by the time the save ends; the QPointer then reads as null and no
    // toast is shown.
    const QPointer<ShellStore> shell(&m_shell);
    // Using the store as the context ties both connections to the store's lifetime.
    connect(store, &ProfileStore::saved, store, [store, shell] {
        if (shell)
            shell->toasts().show(QStringLiteral("个人资料已更新"));
        store->deleteLater();
    });
    connect(store, &ProfileStore::changed, store, [store, shell] {
        // changed also fires during the save; only the end of the save counts.
        if (store->isSaving())
            return;
        // Failed (a save that succeeds says so through `saved` first). A sign-out ended it: no word.
        if (shell && store->errorText() && !APIClient::shared().accountCallsClosed())
            shell->toasts().show(*store->errorText());
        store->deleteLater();
    });
}

void ProfileEditorSheet::dismiss()
{
    // A sheet hosted apart leaves the shell's flag alone.
    if (!m_hostedApart)
        m_shell.dismissSheet(AppSheet::ProfileEditor);
    // A host that does not follow the shell's sheet (or has not yet) still sees its window close.
    if (QWidget *sheetWindow = window(); sheetWindow && sheetWindow->isVisible())
        sheetWindow->close();
}

QSize ProfileEditorSheet::sizeHint() const
{
    // The ideal size is fixed, whatever the form's content.
    return idealSheetSize;
}

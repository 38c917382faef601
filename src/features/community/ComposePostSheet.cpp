/*
 * Builds the publish sheet: an editor, two visibility toggles, a strip of photo cells with
 * description fields, an error line, and cancel and publish buttons. Each control sends its change
 * to a ComposePostStore owned by the sheet. The store's changed signal runs render, which resets
 * the counter, toggles, buttons and strip from the store alone. renderPhotos keeps one cell per
 * photo id and reorders cells rather than recreating them. When the store reports published, the
 * sheet shows a toast, accepts and deletes itself.
 */
#include "features/community/ComposePostSheet.h"

#include "app/Toasts.h"
#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "support/ByteCountText.h"

#include <QAction>
#include <QBuffer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Tooltips for the photo button: the first while more photos fit, the second once the store's
// photo limit is reached.
const QString photoHelp = QStringLiteral("从文件管理器选择图片（最多 4 张）");
const QString fullPhotoHelp = QStringLiteral("最多 4 张图片");

QString colorName(const QColor &color)
{
    // The #RRGGBB form, without alpha, for use in the style sheet.
    return color.name(QColor::HexRgb);
}

// A photo's JPEG read only as large as the thumbnail's frame needs on the sharpest display,
// cropped by the painter: a 2048-pixel photo is decoded at a fraction of its size (the JPEG
// reader scales while it decodes) and never at full size.
QImage composeThumbnail(const QByteArray &data, const QSize &frame)
{
    QBuffer buffer;
    buffer.setData(data);
    // Opened read-only, so the reader can query the image's size before decoding it.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // The frame in device pixels, scaled by at least 1. A 100×80 frame on a 2x display needs
    // 200×160.
    const QSize needed = QSizeF(frame * std::max<qreal>(1, qGuiApp ? qGuiApp->devicePixelRatio() : 1)).toSize();
    // Only shrinks. A photo no larger than needed on both sides is read at its own size, and an
    // unreadable header gives an invalid size and a plain read.
    if (full.isValid() && (full.width() > needed.width() || full.height() > needed.height())) {
        // Expanding keeps the aspect ratio while covering the frame. A 2048×1536 photo for 200×160
        // becomes 213×160, and the painter crops the overflow.
        QSize scaled = full.scaled(needed, Qt::KeepAspectRatioByExpanding);
        // Kept at least 1×1, since an extreme aspect ratio could round one side down to zero.
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    // A failed read gives a null image, and the cell then paints a placeholder.
    return reader.read();
}

} // namespace

ComposePhotoRemoveButton::ComposePhotoRemoveButton(QWidget *parent)
    : FocusRingButton(parent)
{
    setObjectName(QStringLiteral("communityComposeRemovePhoto"));
    setToolTip(QStringLiteral("移除图片"));
    setAccessibleName(QStringLiteral("移除图片"));
    setCursor(Qt::PointingHandCursor);
    // Fixed to the hint, so the clickable area includes the margin.
    setFixedSize(sizeHint());
}

QSize ComposePhotoRemoveButton::sizeHint() const
{
    // The margin is part of what can be clicked.
    return {symbolSize + 2 * margin, symbolSize + 2 * margin};
}

void ComposePhotoRemoveButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While the button is disabled, the symbol is drawn at half opacity.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF symbol(margin, margin, symbolSize, symbolSize);
    // Two colours: the cross in white, the disc in black at 0.72. The drawing's cross is a hole,
    // so a white disc under it shows through.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Inset by 3 pixels, so the white disc stays inside the icon's outline and shows only through
    // the cross.
    painter.drawEllipse(symbol.adjusted(3, 3, -3, -3));
    QColor disc(0, 0, 0);
    disc.setAlphaF(0.72);
    painter.drawPixmap(symbol.topLeft(),
                       OrganicIcon::pixmap(QStringLiteral("xmark.circle.fill"), symbolSize, disc, devicePixelRatioF()));
    paintFocusRing(painter, symbol, symbolSize / 2.0);
}

// ---------------------------------------------------------------------------------------------

ComposePhotoCell::ComposePhotoCell(const PendingPostPhoto &photo, QWidget *parent)
    : QWidget(parent)
    , m_picture(composeThumbnail(photo.data, QSize(thumbnailWidth, thumbnailHeight)))
    , m_remove(new ComposePhotoRemoveButton(this))
    , m_description(new QLineEdit)
{
    setObjectName(QStringLiteral("communityComposePhoto"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // Reserves the thumbnail's height. paintEvent draws the picture into that space instead of
    // using a child widget.
    column->addSpacing(thumbnailHeight);

    m_description->setObjectName(QStringLiteral("communityComposeAlt"));
    m_description->setPlaceholderText(QStringLiteral("图片描述"));
    m_description->setText(photo.alt);
    m_description->setFixedWidth(thumbnailWidth);
    m_description->setFont(OrganicFont::body(TextSize::small));
    m_description->setFrame(false);
    // A radius of 13 is half the fixed 26-pixel height, which gives the field rounded ends.
    m_description->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; "
                                                "border-radius: 13px; padding: 4px 10px; }")
                                     .arg(colorName(Organic::neutral100), colorName(Organic::text)));
    m_description->setFixedHeight(26);
    column->addWidget(m_description);

    auto *size =
        plainLabel(byteCountText(photo.data.size()), OrganicFont::body(TextSize::caption), Organic::neutral500);
    size->setObjectName(QStringLiteral("communityComposePhotoSize"));
    column->addWidget(size);

    setFixedWidth(thumbnailWidth);
    // The remove button sits at the thumbnail's top-right corner over the picture, raised above
    // its siblings.
    m_remove->move(thumbnailWidth - m_remove->width(), 0);
    m_remove->raise();
    connect(m_remove, &QAbstractButton::clicked, this, &ComposePhotoCell::removeRequested);
    // textEdited rather than textChanged, so only the user's edits reach the store and not the
    // setText above.
    connect(m_description, &QLineEdit::textEdited, this, &ComposePhotoCell::descriptionEdited);
}

// The cell itself stays enabled; only its remove button and description field are switched.
void ComposePhotoCell::setDisabled(bool disabled)
{
    m_remove->setEnabled(!disabled);
    m_description->setEnabled(!disabled);
}

void ComposePhotoCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, thumbnailWidth, thumbnailHeight);
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    // The clip gives both the placeholder and the picture rounded corners.
    painter.setClipPath(clip);
    // A photo that did not decode gets a grey frame with a centred photo symbol.
    if (m_picture.isNull()) {
        painter.fillRect(frame, Organic::neutral200);
        const int symbol = 28;
        painter.drawPixmap(
            QPointF(frame.center().x() - symbol / 2.0, frame.center().y() - symbol / 2.0),
            OrganicIcon::pixmap(QStringLiteral("photo"), symbol, Organic::neutral600, devicePixelRatioF()));
        return;
    }
    // Fills the frame with the aspect kept: the picture's middle, cropped.
    const QSizeF scaled = QSizeF(m_picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((frame.width() - scaled.width()) / 2, (frame.height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    painter.drawImage(target, m_picture);
}

// ---------------------------------------------------------------------------------------------

ComposePostSheet::ComposePostSheet(ComposePostStore::Publish publish, Toasts &toasts, QWidget *parent, qint64 imageCap)
    : SheetFrame(QStringLiteral("发布动态"), parent)
    , m_toasts(toasts)
    , m_store(new ComposePostStore(std::move(publish), imageCap, this))
{
    setObjectName(QStringLiteral("communityComposeSheet"));
    // The minimum and ideal sizes; the ideal height is 60 above the minimum.
    setSizes({minimumWidth, minimumHeight}, {idealWidth, minimumHeight + 60});
    // The sheet cannot be dismissed while a publish is running.
    setDismissible([this] { return !m_store->isPublishing(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(Space::m);
    header->addWidget(
        plainLabel(QStringLiteral("发布动态"), OrganicFont::heading(TextSize::sectionTitle), Organic::text));
    header->addStretch(1);
    m_counter = plainLabel(QString(), OrganicFont::fixedBody(TextSize::small, QFont::DemiBold), Organic::neutral500);
    m_counter->setObjectName(QStringLiteral("communityComposeCounter"));
    header->addWidget(m_counter, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addSpacing(Space::s);
    column->addWidget(plainLabel(QStringLiteral("分享真实的学习进展、笔记或问题；加上 #标签 会出现在热门标签里。"),
                                 OrganicFont::body(TextSize::body), Organic::neutral700, true));

    column->addSpacing(Space::m);
    m_editor = new PillTextEditor(QStringLiteral("分享你的学习进展…"), 180);
    m_editor->setObjectName(QStringLiteral("communityComposeEditor"));
    column->addWidget(m_editor);

    column->addSpacing(Space::m);
    auto *choices = new QHBoxLayout;
    choices->setSpacing(Space::s);
    // Starts with the everyone toggle on, but render resets both toggles from the store.
    m_everyone = new PillToggle(QStringLiteral("所有人可见"), true);
    m_everyone->setObjectName(QStringLiteral("communityComposeEveryone"));
    m_followers = new PillToggle(QStringLiteral("仅关注者可见"), false);
    m_followers->setObjectName(QStringLiteral("communityComposeFollowers"));
    choices->addWidget(m_everyone);
    choices->addWidget(m_followers);
    choices->addStretch(1);
    m_photoButton = new PillButton(QStringLiteral("添加图片"), QStringLiteral("photo.on.rectangle.angled"),
                                   PillButton::Style::Soft, PillButton::Size::Compact);
    m_photoButton->setObjectName(QStringLiteral("communityComposePhotoButton"));
    choices->addWidget(m_photoButton);
    column->addLayout(choices);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("communityComposeStrip"));
    m_stripRow = new QHBoxLayout(m_strip);
    m_stripRow->setContentsMargins(0, Space::m, 0, 0);
    m_stripRow->setSpacing(Space::m);
    m_stripRow->addStretch(1);
    column->addWidget(m_strip);

    m_error = plainLabel(QString(), OrganicFont::body(TextSize::body, QFont::DemiBold), Organic::accent700, true);
    m_error->setObjectName(QStringLiteral("communityComposeError"));
    m_error->setContentsMargins(0, Space::s, 0, 0);
    column->addWidget(m_error);

    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(Space::sPlus);
    m_visibilityNote = plainLabel(QString(), OrganicFont::body(TextSize::small), Organic::neutral600);
    m_visibilityNote->setObjectName(QStringLiteral("communityComposeNote"));
    bottom->addWidget(m_visibilityNote, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_cancel = new PillButton(QStringLiteral("取消"), std::nullopt, PillButton::Style::Outline);
    m_cancel->setObjectName(QStringLiteral("communityComposeCancel"));
    bottom->addWidget(m_cancel);
    // Titled with the store's idle step at first; render retitles it from publishStep.
    m_publish = new PillButton(ComposePostStore::idleStep, std::nullopt, PillButton::Style::Ink);
    m_publish->setObjectName(QStringLiteral("communityComposePublish"));
    m_publish->setToolTip(QStringLiteral("发布 (Ctrl+Enter)"));
    m_publish->setDisabledOpacity(disabledPublishOpacity);
    bottom->addWidget(m_publish);
    column->addSpacing(Space::m);
    column->addLayout(bottom);

    // Ctrl+Return publishes from anywhere in the sheet, the editor included, where it adds no line.
    m_publishAction = new QAction(QStringLiteral("发布"), this);
    // Both the main Return key and the keypad's Enter.
    m_publishAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    m_publishAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_publishAction);

    // The shortcut, the button and the editor's event filter all call the same store publish.
    connect(m_publishAction, &QAction::triggered, m_store, &ComposePostStore::publish);
    connect(m_publish, &QAbstractButton::clicked, m_store, &ComposePostStore::publish);
    connect(m_cancel, &QAbstractButton::clicked, this, &ComposePostSheet::reject);
    connect(m_editor, &PillTextEditor::textChanged, m_store, &ComposePostStore::setText);
    connect(m_everyone, &QAbstractButton::clicked, m_store,
            [this] { m_store->setVisibility(ComposePostStore::publicVisibility); });
    connect(m_followers, &QAbstractButton::clicked, m_store,
            [this] { m_store->setVisibility(ComposePostStore::followersVisibility); });
    // The store opens its image picker with the sheet as the parent.
    connect(m_photoButton, &QAbstractButton::clicked, m_store, [this] { m_store->pickImages(this); });
    connect(m_store, &ComposePostStore::changed, this, &ComposePostSheet::render);
    connect(m_store, &ComposePostStore::published, this, [this] {
        m_toasts.show(QStringLiteral("动态已发布"));
        // Closes past the dismiss rule: publishing is what it waited for.
        done(QDialog::Accepted);
        // Deleted later, after the signal returns, so the store, a child of the sheet, is not
        // destroyed while it is still emitting.
        deleteLater();
    });
    // Should the shortcut not reach the editor (the sheet not yet active again after the file
    // panel), Ctrl+Return still publishes there rather than break the line.
    m_editor->editor()->installEventFilter(this);
    // Rendered once before focusing, so the counter and buttons match the store's starting state.
    render();
    m_editor->editor()->setFocus();
}

bool ComposePostSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the inner editor are examined; every other event goes on to SheetFrame.
    if (watched == m_editor->editor() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            m_store->publish();
            // Consumed here, so no line break is inserted.
            return true;
        }
    }
    return SheetFrame::eventFilter(watched, event);
}

void ComposePostSheet::render()
{
    const ComposePostStore &store = *m_store;
    const int count = store.characterCount();
    // Shown as count/limit.
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(ComposePostStore::characterLimit));
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(QPalette::WindowText,
                            count > ComposePostStore::characterLimit ? Organic::accent700 : Organic::neutral500);
    m_counter->setPalette(counterPalette);

    // The text is locked while a publish runs.
    m_editor->setEditable(!store.isPublishing());
    const bool everyone = store.visibility() == ComposePostStore::publicVisibility;
    m_everyone->setOn(everyone);
    m_followers->setOn(store.visibility() == ComposePostStore::followersVisibility);

    // Full once the photo count reaches or passes the store's maximumPhotos.
    const bool full = int(store.photos().size()) >= ComposePostStore::maximumPhotos;
    m_photoButton->setTitle(store.photos().empty() ? QStringLiteral("添加图片") : QStringLiteral("再加图片"));
    m_photoButton->setLoading(store.isImporting());
    m_photoButton->setEnabled(!full && !store.isPublishing());
    // Only the full state fades the button. When it is disabled only by publishing, it keeps full
    // opacity.
    m_photoButton->setDisabledOpacity(full ? fullPhotoButtonOpacity : 1.0);
    m_photoButton->setToolTip(full ? fullPhotoHelp : photoHelp);
    renderPhotos();

    m_error->setVisible(store.errorText().has_value());
    m_error->setText(store.errorText().value_or(QString()));
    m_visibilityNote->setText(everyone ? QStringLiteral("发布后同级同学都能看到。")
                                       : QStringLiteral("只有关注你的同学能看到。"));
    m_cancel->setEnabled(!store.isPublishing());
    m_publish->setTitle(store.publishStep());
    m_publish->setLoading(store.isPublishing());
    // Enabled during publishing too, so the loading state is not drawn with the disabled fade.
    m_publish->setEnabled(store.canPublish() || store.isPublishing());
}

void ComposePostSheet::renderPhotos()
{
    const std::vector<PendingPostPhoto> &photos = m_store->photos();
    QList<QUuid> ids;
    for (const PendingPostPhoto &photo : photos)
        ids.append(photo.id);
    // With no photos the strip is hidden, and its top margin adds no gap.
    m_strip->setVisible(!photos.empty());
    // The strip is rebuilt only when the ordered ids change. An edited description alone leaves
    // the cells as they are.
    if (ids != m_shownPhotos) {
        m_shownPhotos = ids;
        // The cells of photos that stay are kept, with the picture they read; the row is laid
        // out again in the list's order.
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (ids.contains(it.key())) {
                // Kept cells are detached from the row before clearLayout runs. Cells of removed
                // photos go through discardWidget and out of the map.
                m_stripRow->removeWidget(it.value());
                ++it;
            } else {
                discardWidget(it.value());
                it = m_cells.erase(it);
            }
        }
        clearLayout(m_stripRow);
        for (const PendingPostPhoto &photo : photos) {
            // A reference into the map: a new id inserts a null entry that is filled in here and
            // found again on the next rebuild.
            ComposePhotoCell *&cell = m_cells[photo.id];
            if (!cell) {
                cell = new ComposePhotoCell(photo);
                const QUuid id = photo.id;
                // Captures the photo's id rather than its position, so a removal names the right
                // photo after the list reorders.
                connect(cell, &ComposePhotoCell::removeRequested, m_store, [this, id] { m_store->removePhoto(id); });
                connect(cell, &ComposePhotoCell::descriptionEdited, m_store,
                        [this, id](const QString &alt) { m_store->setAlt(id, alt); });
            }
            m_stripRow->addWidget(cell, 0, Qt::AlignTop);
        }
        // A trailing stretch packs the cells to the left.
        m_stripRow->addStretch(1);
    }
    // Runs on every render, rebuilt or not, so a publish disables every cell.
    for (ComposePhotoCell *cell : std::as_const(m_cells))
        cell->setDisabled(m_store->isPublishing());
}

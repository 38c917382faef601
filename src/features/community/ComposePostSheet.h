#pragma once

#include "design/FocusRingButton.h"
#include "design/sheet/SheetFrame.h"
#include "features/community/ComposePostStore.h"

#include <QHash>
#include <QImage>
#include <QUuid>

class PillButton;
class PillTextEditor;
class PillToggle;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class Toasts;

// The round "移除图片" mark on a photo's corner: a white cross on a dark disc.
class ComposePhotoRemoveButton : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr int symbolSize = 20;
    static constexpr int margin = 6;

    explicit ComposePhotoRemoveButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One attached photo in the composer: the picture cropped into a rounded frame with its remove
// mark, the description field and the JPEG's size.
class ComposePhotoCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thumbnailWidth = 132;
    static constexpr int thumbnailHeight = 100;
    static constexpr qreal cornerRadius = 18;

    ComposePhotoCell(const PendingPostPhoto &photo, QWidget *parent = nullptr);

    void setDisabled(bool disabled);
    // The picture as read for the frame: no larger than the frame needs on this display, null
    // when the bytes do not decode.
    const QImage &picture() const { return m_picture; }
    QLineEdit *description() const { return m_description; }
    ComposePhotoRemoveButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested();
    void descriptionEdited(const QString &alt);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture; // null when the bytes do not decode
    ComposePhotoRemoveButton *m_remove;
    QLineEdit *m_description;
};

// The sheet in which a student writes a post: up to 10,000 characters, who sees it, up to four
// photos with descriptions, and the publish button that names each stage of publishing. A
// window-modal dialog over its parent; Esc and "取消" close it except while it publishes. It
// closes itself after a published post, with the toast "动态已发布".
class ComposePostSheet : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 640;
    static constexpr int idealWidth = 680;
    static constexpr int minimumHeight = 520;
    static constexpr int margin = 28;
    static constexpr qreal disabledPublishOpacity = 0.55;
    static constexpr qreal fullPhotoButtonOpacity = 0.5;

    ComposePostSheet(ComposePostStore::Publish publish, Toasts &toasts, QWidget *parent = nullptr,
                     qint64 imageCap = CommunityImageImporter::maxBytes);

    ComposePostStore &store() const { return *m_store; }
    QAction *publishAction() const { return m_publishAction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void renderPhotos();

    Toasts &m_toasts;
    ComposePostStore *m_store;
    QLabel *m_counter;
    PillTextEditor *m_editor;
    PillToggle *m_everyone;
    PillToggle *m_followers;
    PillButton *m_photoButton;
    QWidget *m_strip;
    QHBoxLayout *m_stripRow;
    QList<QUuid> m_shownPhotos;
    // One cell per photo id, kept while the photo stays, so its picture is read once.
    QHash<QUuid, ComposePhotoCell *> m_cells;
    QLabel *m_error;
    QLabel *m_visibilityNote;
    PillButton *m_cancel;
    PillButton *m_publish;
    QAction *m_publishAction;
};

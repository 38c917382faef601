#pragma once

#include "design/sheet/ErrorLine.h"
#include "design/sheet/SheetHeader.h"
#include "features/account/ProfileStore.h"
#include "model/AccountRecords.h"
#include "network/RequestScope.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ErrorLine;
class PillButton;
class SheetHeader;
class QAbstractButton;
class QLabel;
class QLineEdit;
class Session;
class ShellStore;

namespace ProfileIdentityDetail {
class AvatarButton;
class NameCapsule;
} // namespace ProfileIdentityDetail

// Where a student sets the nickname and the avatar the service shows in courses, notebooks and
// the community. The profile sheet hosts it, and so does the first step of onboarding, which
// requires an avatar. A chosen image is converted to a JPEG here at once; its ProfileStore
// uploads it only when the profile is saved.
class ProfileIdentityForm : public QWidget
{
    Q_OBJECT

public:
    // The image picker; a plain function so a test can put in its own (no captures: a coroutine
    // lambda's captures would dangle).
    using Picker = QCoro::Task<std::optional<QByteArray>> (*)(QWidget *parent);

    // What the avatar disc shows, first that applies.
    enum class DiscContent { NewAvatar, CurrentAvatar, Placeholder };
    Q_ENUM(DiscContent)

    ProfileIdentityForm(Session &session, bool requiresAvatar, bool markComplete, const QString &submitTitle,
                        bool embedded, std::function<void()> onSaved = {}, QWidget *parent = nullptr);
    ~ProfileIdentityForm() override;

    // ProfileAvatarPicker::pickImageData unless replaced.
    void setPicker(Picker picker);

    ProfileStore *store() const { return m_store; }
    bool requiresAvatar() const { return m_store->requiresAvatar(); }
    bool marksComplete() const { return m_store->marksComplete(); }
    QString submitTitle() const { return m_submitTitle; }
    bool isEmbedded() const { return m_embedded; }

    // The widgets, for hosts and tests.
    QLineEdit *nameField() const { return m_nameEdit; }
    PillButton *primaryButton() const { return m_primaryButton; }
    QAbstractButton *avatarButton() const;
    PillButton *changeAvatarButton() const { return m_changeButton; }
    QLabel *titleLabel() const { return m_title; }

    // The form's state.
    QString name() const;
    const std::optional<QByteArray> &avatarData() const { return m_store->avatarData(); }
    bool isPreparingPhoto() const { return m_preparingPhoto; }
    const std::optional<QString> &photoStage() const { return m_photoStage; }
    bool isSaving() const { return m_store->isSaving(); }
    const std::optional<QString> &saveStage() const { return m_store->saveStage(); }
    const std::optional<QString> &errorText() const { return m_store->errorText(); }
    const std::optional<QUuid> &photoOperationID() const { return m_photoOperationID; }
    bool isHoveringAvatar() const;
    bool isNameFocused() const;

    // Derived from the state and the signed-in user on every use.
    QString normalizedName() const { return ProfileStore::normalizedName(name()); }
    QString initials() const;
    std::optional<QUrl> existingAvatarURL() const { return m_store->existingAvatarURL(); }
    bool hasAvatar() const { return m_store->hasAvatar(); }
    bool isNameTooLong() const;
    bool canSubmit() const;
    DiscContent discContent() const;
    // Whether the current avatar's picture has arrived (the disc shows initials until then).
    bool isCurrentAvatarLoaded() const;
    // What assistive technology reads for the disc.
    static QString discLabel(DiscContent content);

    // Whether the optional lines under the field and above the button are showing.
    bool isLengthErrorShown() const;
    bool isAvatarChosenHintShown() const;
    bool isErrorShown() const;

Q_SIGNALS:
    // Any of the state above changed.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void pickAvatar();
    QCoro::Task<void> runPick(QUuid operationID);
    QCoro::Task<void> prepare(QByteArray data, QUuid operationID);
    void endPickWithoutConversion(const QUuid &operationID);
    void updatePreview();
    void render();

    Session &m_session;
    QString m_submitTitle;
    bool m_embedded;
    std::function<void()> m_onSaved;
    Picker m_picker;
    ProfileStore *m_store;

    QImage m_preview; // the store's avatarData decoded, or null when it is absent or no image
    bool m_preparingPhoto = false;
    std::optional<QString> m_photoStage;
    bool m_didSeedName = false;
    std::optional<QUuid> m_photoOperationID;
    // The latest pick has finished: cancelled, failed, or its conversion delivered.
    bool m_photoOperationEnded = true;

    QWidget *m_avatarSlot = nullptr;
    ProfileIdentityDetail::AvatarButton *m_avatarButton = nullptr;
    QLabel *m_title = nullptr;
    PillButton *m_changeButton = nullptr;
    ProfileIdentityDetail::NameCapsule *m_nameCapsule = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_lengthError = nullptr;
    QWidget *m_chosenHint = nullptr;
    ErrorLine *m_error = nullptr;
    PillButton *m_primaryButton = nullptr;
    RequestScope m_requests; // last: drops running picks and conversions first when the form goes
};

// The profile sheet of the main window: a header with a close button over the form in a scroll
// view. A successful save shows a toast and closes it; so do the close button and Esc, without
// the toast (a save under way then ends on its own, with its toast).
class ProfileEditorSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{560, 520};
    static constexpr QSize idealSheetSize{580, 640};

    ProfileEditorSheet(Session &session, ShellStore &shell, QWidget *parent = nullptr);
    // A save still running when the sheet closes runs to its end without it: the service keeps
    // what it was sent, so the session takes the new profile and the toast tells how it went.
    ~ProfileEditorSheet() override;

    ProfileIdentityForm *form() const { return m_form; }
    SheetHeader *header() const { return m_header; }

    // Clears the shell's flag and closes the window the sheet sits in.
    void dismiss();
    // Hosted outside the main window (the settings window's own dialog), it closes only its
    // window: the main window's sheet is not its to close.
    void setHostedApart(bool apart) { m_hostedApart = apart; }

    QSize sizeHint() const override;
    // The ideal height holds at every width; the form scrolls when it is taller.
    bool hasHeightForWidth() const override { return false; }

private:
    Session &m_session;
    ShellStore &m_shell;
    SheetHeader *m_header;
    ProfileIdentityForm *m_form;
    bool m_hostedApart = false;
};

#pragma once

#include "model/AccountRecords.h"
#include "network/RequestScope.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/SheetHeader.h"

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
// requires an avatar. A chosen image is converted to a JPEG at once but only uploaded when the
// profile is saved; the saved user replaces the session's.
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

    static constexpr int maximumNameLength = 80;

    ProfileIdentityForm(Session &session, bool requiresAvatar, bool markComplete, const QString &submitTitle,
                        bool embedded, std::function<void()> onSaved = {}, QWidget *parent = nullptr);
    ~ProfileIdentityForm() override;

    // ProfileAvatarPicker::pickImageData unless replaced.
    void setPicker(Picker picker);

    bool requiresAvatar() const { return m_requiresAvatar; }
    bool marksComplete() const { return m_markComplete; }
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
    const std::optional<QByteArray> &avatarData() const { return m_avatarData; }
    bool isPreparingPhoto() const { return m_preparingPhoto; }
    const std::optional<QString> &photoStage() const { return m_photoStage; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &saveStage() const { return m_saveStage; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<QUuid> &photoOperationID() const { return m_photoOperationID; }
    bool isHoveringAvatar() const;
    bool isNameFocused() const;

    // Derived from the state and the signed-in user on every use.
    QString normalizedName() const { return normalizedName(name()); }
    QString initials() const;
    std::optional<QUrl> existingAvatarURL() const;
    bool hasAvatar() const { return m_avatarData.has_value() || existingAvatarURL().has_value(); }
    bool isNameTooLong() const { return characterCount(normalizedName()) > maximumNameLength; }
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

    // `name` split at every run of Unicode white space (line breaks included), the pieces joined
    // with one space.
    static QString normalizedName(const QString &name);
    // User-perceived characters (extended grapheme clusters).
    static qsizetype characterCount(const QString &text);
    // The first two characters of the normalised name, upper-cased; else the user's initials;
    // else "O".
    static QString initialsFor(const QString &normalizedName, const std::optional<OrvaneUser> &user);

Q_SIGNALS:
    // Any of the state above changed.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void pickAvatar();
    QCoro::Task<void> store(QString name, std::optional<QByteArray> avatar);
    QCoro::Task<void> runPick(QUuid operationID);
    QCoro::Task<void> prepare(QByteArray data, QUuid operationID);
    void endPickWithoutConversion(const QUuid &operationID);
    void setAvatarData(std::optional<QByteArray> data);
    void setSaveStage(const QString &stage);
    void render();

    Session &m_session;
    bool m_requiresAvatar;
    bool m_markComplete;
    QString m_submitTitle;
    bool m_embedded;
    std::function<void()> m_onSaved;
    Picker m_picker;

    std::optional<QByteArray> m_avatarData;
    QImage m_preview; // avatarData decoded, or null when it is absent or no image
    bool m_preparingPhoto = false;
    std::optional<QString> m_photoStage;
    bool m_saving = false;
    std::optional<QString> m_saveStage;
    std::optional<QString> m_errorText;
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
    RequestScope m_requests; // last: aborts a running save first when the form goes
};

// The profile sheet of the main window: a header with a close button over the form in a scroll
// view. A successful save shows a toast and closes it; so do the close button and Esc, without
// the toast.
class ProfileEditorSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{560, 520};
    static constexpr QSize idealSheetSize{580, 640};

    ProfileEditorSheet(Session &session, ShellStore &shell, QWidget *parent = nullptr);

    ProfileIdentityForm *form() const { return m_form; }
    SheetHeader *header() const { return m_header; }

    // Clears the shell's flag and closes the window the sheet sits in.
    void dismiss();

    QSize sizeHint() const override;
    // The ideal height holds at every width; the form scrolls when it is taller.
    bool hasHeightForWidth() const override { return false; }

private:
    Session &m_session;
    ShellStore &m_shell;
    SheetHeader *m_header;
    ProfileIdentityForm *m_form;
};

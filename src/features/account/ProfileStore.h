#pragma once

#include "model/AccountRecords.h"
#include "network/RequestScope.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class Session;

// The nickname and avatar a student saves: the chosen avatar waiting for the save, the rules a
// save must pass, and the save itself (upload the avatar, then store the profile). Its error line
// is the form's one line: picking reports there too. A saved user replaces the session's.
//
// A save is one at a time; the store's going aborts it, and nothing of it then reaches the session.
class ProfileStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumNameLength = 80;

    ProfileStore(Session &session, bool requiresAvatar, bool markComplete, QObject *parent = nullptr);
    ~ProfileStore() override;

    bool requiresAvatar() const { return m_requiresAvatar; }
    bool marksComplete() const { return m_markComplete; }

    // The JPEG chosen since the last save, uploaded with the next one.
    const std::optional<QByteArray> &avatarData() const { return m_avatarData; }
    void setAvatarData(std::optional<QByteArray> data);
    // The signed-in user's avatar, when its address passes the picture host rule.
    std::optional<QUrl> existingAvatarURL() const;
    bool hasAvatar() const { return m_avatarData.has_value() || existingAvatarURL().has_value(); }

    bool isSaving() const { return m_saving; }
    // What the running save is doing, as the save button says it.
    const std::optional<QString> &saveStage() const { return m_saveStage; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    void setErrorText(std::optional<QString> text);

    // Checks the name (normalised here) and the avatar rule, showing the first broken one, then
    // uploads a chosen avatar and saves. Does nothing while a save runs. On failure the chosen
    // avatar stays, so the next save repeats every step with a fresh upload address.
    void save(const QString &name);

    // `name` split at every run of Unicode white space (line breaks included), the pieces joined
    // with one space.
    static QString normalizedName(const QString &name);
    // User-perceived characters (extended grapheme clusters).
    static qsizetype characterCount(const QString &text);
    // The first two characters of the normalised name, upper-cased; else the user's initials;
    // else "O".
    static QString initialsFor(const QString &normalizedName, const std::optional<OrvaneUser> &user);
    // What a save of a name over the limit says; the form shows it under the field as well.
    static QString nameTooLongText();

Q_SIGNALS:
    // Any of the state above changed.
    void changed();
    // The chosen avatar was set or dropped (before `changed`).
    void avatarChanged();
    // The service took the profile and the session holds the new user. A receiver may delete the
    // store.
    void saved();

private:
    QCoro::Task<void> store(QString name, std::optional<QByteArray> avatar);
    void setSaveStage(const QString &stage);

    Session &m_session;
    bool m_requiresAvatar;
    bool m_markComplete;
    std::optional<QByteArray> m_avatarData;
    bool m_saving = false;
    std::optional<QString> m_saveStage;
    std::optional<QString> m_errorText;
    RequestScope m_requests; // last: aborts a running save first when the store goes
};

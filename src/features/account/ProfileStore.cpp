/*
 * Validates and saves a student's nickname and avatar against the shared session. save()
 * normalises the typed name, then checks emptiness, the grapheme-count limit and the avatar rule
 * in that order, and reports the first failure through setErrorText. If all pass, it marks the
 * store as saving and starts the store() coroutine. store() presigns, uploads and confirms any
 * chosen avatar, then updates the identity, reporting each step through setSaveStage. Success
 * hands the new user to the session and drops the chosen avatar; failure sets only the error text
 * and clears the saving state.
 */
#include "features/account/ProfileStore.h"

#include "app/NetworkPictureSource.h"
#include "features/account/AccountAPI.h"
#include "network/APIError.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/RequestBodies.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString emptyNameText = QStringLiteral("请填写昵称。");
const QString avatarRequiredText = QStringLiteral("请先上传一张头像，之后可随时在个人资料中更换。");

// Characters with the Unicode White_Space property. All of them lie in the basic plane.
bool isWhiteSpace(char16_t c)
{
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // Values outside the case labels land here, and only the contiguous run 0x2000 to 0x200A
        // among them counts as white space, so a new character belongs either in a label or in
        // this range.
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The user-perceived characters of `text`.
QList<QStringView> graphemes(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 once it passes the end; each boundary closes the cluster begun at
    // the previous one, so "ab" gives boundaries 1 and 2 and two views. The views point into
    // `text`, which must outlive the list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // Skips a zero-length span, so no empty view is ever added.
        if (end > start)
            result.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

ProfileStore::ProfileStore(Session &session, bool requiresAvatar, bool markComplete, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_requiresAvatar(requiresAvatar)
    , m_markComplete(markComplete)
{}

ProfileStore::~ProfileStore() = default;

QString ProfileStore::normalizedName(const QString &name)
{
    QStringList pieces;
    QString piece;
    // Walks UTF-16 units; isWhiteSpace matches only basic-plane values, so a surrogate half is
    // always kept as part of a piece. Example: "  Ann \n Lee " gives the pieces "Ann" and "Lee",
    // joined as "Ann Lee".
    for (const QChar c : name) {
        if (isWhiteSpace(c.unicode())) {
            // Only the first white-space unit of a run closes a piece; later ones see it empty.
            // std::exchange moves the piece out and leaves it empty for the next one.
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    // The last piece has no white space after it, so it is closed here.
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(u' ');
}

qsizetype ProfileStore::characterCount(const QString &text)
{
    // Counts clusters rather than UTF-16 units, so a base letter with a combining mark counts as
    // one, and so does a surrogate pair.
    return graphemes(text).size();
}

QString ProfileStore::initialsFor(const QString &normalizedName, const std::optional<OrvaneUser> &user)
{
    if (!normalizedName.isEmpty()) {
        QString firstTwo;
        const QList<QStringView> characters = graphemes(normalizedName);
        // Takes at most two clusters: "li" becomes "LI", and a one-character name gives one.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, characters.size()); ++i)
            firstTwo += characters[i];
        return firstTwo.toUpper();
    }
    // Reached only for an empty name.
    if (user)
        return user->initials;
    return QStringLiteral("O");
}

QString ProfileStore::nameTooLongText()
{
    return QStringLiteral("昵称已超过 80 个字符，请删减后保存。");
}

std::optional<QUrl> ProfileStore::existingAvatarURL() const
{
    const std::optional<OrvaneUser> &user = m_session.user();
    if (!user)
        return std::nullopt;
    // Empty when no user is signed in or when NetworkPictureSource rejects the stored address.
    return NetworkPictureSource::acceptedURL(user->avatarUrl);
}

void ProfileStore::setAvatarData(std::optional<QByteArray> data)
{
    m_avatarData = std::move(data);
    Q_EMIT avatarChanged();
    Q_EMIT changed();
}

void ProfileStore::setErrorText(std::optional<QString> text)
{
    m_errorText = std::move(text);
    Q_EMIT changed();
}

void ProfileStore::save(const QString &typedName)
{
    // Ignores a second press while the coroutine runs; m_saving is cleared only when store() ends.
    if (m_saving)
        return;
    const QString name = normalizedName(typedName);
    if (name.isEmpty()) {
        setErrorText(emptyNameText);
        return;
    }
    // Measured after normalisation, so collapsed white space does not count toward the limit.
    if (characterCount(name) > maximumNameLength) {
        setErrorText(nameTooLongText());
        return;
    }
    // hasAvatar also accepts the user's existing accepted avatar address, so a chosen picture is
    // not needed when one is already stored.
    if (m_requiresAvatar && !hasAvatar()) {
        setErrorText(avatarRequiredText);
        return;
    }
    m_saving = true;
    m_saveStage = m_avatarData ? QStringLiteral("正在准备头像…") : QStringLiteral("正在保存资料…");
    m_errorText.reset();
    Q_EMIT changed();
    // The task is not awaited here. Because name and avatar are by-value coroutine parameters, the
    // coroutine works on its own copies, and a later setAvatarData does not change the running
    // save.
    store(name, m_avatarData);
}

void ProfileStore::setSaveStage(const QString &stage)
{
    m_saveStage = stage;
    Q_EMIT changed();
}

QCoro::Task<void> ProfileStore::store(QString name, std::optional<QByteArray> avatar)
{
    const QString kind = QStringLiteral("save");
    try {
        std::optional<QString> avatarObjectId;
        if (avatar) {
            setSaveStage(QStringLiteral("正在获取上传地址…"));
            const QString purpose = QStringLiteral("avatar");
            OrvaneAPI::UploadFileBody file;
            file.fileName = QStringLiteral("avatar.jpg");
            file.mimeType = QStringLiteral("image/jpeg");
            file.sizeBytes = avatar->size();
            const std::vector<OrvaneAPI::UploadFileBody> files(1, file);
            const PresignedUpload presigned = co_await m_requests.run(kind, &OrvaneAPI::presignUploads, purpose, files);
            // An empty list is raised as an error, so the catch below handles it like a failed
            // request.
            if (presigned.items.empty())
                throw APIError::decoding(QStringLiteral("missing avatar upload"));
            const PresignedUpload::Item item = presigned.items.front();

            setSaveStage(QStringLiteral("正在上传头像…"));
            const QByteArray bytes = *avatar;
            const UploadDescriptor descriptor = item.upload;
            co_await m_requests.run(kind, &OrvaneAPI::upload, bytes, descriptor);

            setSaveStage(QStringLiteral("正在确认头像…"));
            const std::vector<QString> ids(1, item.id);
            co_await m_requests.run(kind, &OrvaneAPI::completeUploads, ids);
            // Set only after the confirmation succeeds, so the identity update never refers to an
            // unconfirmed upload.
            avatarObjectId = item.id;
        }

        setSaveStage(QStringLiteral("正在保存资料…"));
        const bool markComplete = m_markComplete;
        const OrvaneUser user =
            co_await m_requests.run(kind, &AccountAPI::updateIdentity, name, avatarObjectId, markComplete);
        // The session takes the user before the chosen picture is dropped, so hasAvatar stays true
        // in between.
        m_session.setUser(user);
        setAvatarData(std::nullopt);
        {
            // The host may take the store down from its handler (a sheet closing).
            QPointer<ProfileStore> self(this);
            // Nothing after this line touches members unless `self` shows the store still exists.
            Q_EMIT saved();
            if (!self)
                co_return;
        }
        m_saving = false;
        m_saveStage.reset();
        Q_EMIT changed();
    } catch (const std::exception &error) {
        // The chosen picture, the typed name and the session's user stay, so saving again repeats
        // the whole sequence with a fresh upload address.
        m_errorText = orvaneMessage(error);
        m_saving = false;
        m_saveStage.reset();
        Q_EMIT changed();
    }
}

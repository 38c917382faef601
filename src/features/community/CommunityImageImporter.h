#pragma once

#include "design/FilePanel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <variant>

class QWidget;

// Why a chosen picture cannot go into a post.
enum class CommunityImageImportError {
    Unreadable,    // no image, none that can be decoded, or one the JPEG writer refuses
    TooLarge,      // still over the byte cap at the lowest quality
    TooManyPixels, // so large that decoding it would take more memory than a picture may
};

// The text of the failure.
QString communityImageImportText(CommunityImageImportError error);

// One converted photo waiting in the composer until the post is published.
struct PendingPostPhoto
{
    QUuid id;         // new for each photo: the strip's key
    QByteArray data;  // the JPEG
    QString fileName; // announced to the upload service
    QString mimeType = QStringLiteral("image/jpeg");
    QString alt; // the student's description, sent trimmed
};

// Turns the pictures a student picks for a post into JPEGs a post can carry: at most 2048 pixels
// on the longer side, upright, flattened onto white and no larger than the byte cap. Stateless;
// jpeg() touches only its arguments and may run on any thread.
namespace CommunityImageImporter {

inline constexpr int maxSide = 2048;
inline constexpr qint64 maxBytes = 20 * 1024 * 1024;

// 0.86, 0.76, 0.64, 0.50, 0.38: the first that fits wins, so a file costs at most five encodings.
QList<int> qualities();

// The line of the panel for `limit` more photos.
QString panelMessage(int limit);
// The panel asking for at most `limit` pictures: one file for a limit of 1, several otherwise.
FilePanelOptions panelOptions(int limit);
// The first `limit` files the student chose, in the panel's order; none when cancelled, and no
// panel at all for a limit below 1. Main thread only.
QCoro::Task<QStringList> pickImageFiles(QWidget *parent, int limit);

// The JPEG of `file`, or why there is none. `cap` is the largest JPEG accepted, itself included.
std::variant<QByteArray, CommunityImageImportError> jpeg(const QString &file, qint64 cap = maxBytes);
// The same on the thread pool, resuming the caller on its own thread.
QCoro::Task<std::variant<QByteArray, CommunityImageImportError>> jpegInBackground(QString file, qint64 cap);

// "orvane-photo-<number>-<the first group of a fresh UUID, upper case>.jpg".
QString photoFileName(int number);

} // namespace CommunityImageImporter

#pragma once

#include "design/OrganicCard.h"
#include "design/SubjectTone.h"
#include "model/LibraryRecords.h"

#include <QDateTime>

#include <functional>

class Avatar;
class ClampedText;
class PillButton;
class QLabel;
class ResourceCardHeader;

// One shared file of the resources grid: a band in the course's colour with the course code,
// the file type and the category; the title, the description, the uploader with the download
// count, the size and age, and the download button. Its context menu downloads or opens the
// file in the browser. It shows no scan or review state.
class ResourceCard : public OrganicCard
{
    Q_OBJECT

public:
    ResourceCard(const SharedResource &resource, const QDateTime &now, std::function<void()> download,
                 std::function<void()> openInBrowser, QWidget *parent = nullptr);

    const SharedResource &resource() const { return m_resource; }
    void setResource(const SharedResource &resource, const QDateTime &now);
    void setDownloading(bool downloading);
    bool isDownloading() const { return m_downloading; }

    // The colour of the band: the course's, or the category's for a file of no course.
    static SubjectTone tone(const SharedResource &resource);
    // The last extension of the file name, upper-cased; "文件" without one.
    static QString extensionLabel(const QString &fileName);
    // The symbol of the file's type.
    static QString fileSymbol(const QString &fileName);
    // The size and, when known, how long ago it was shared, joined by " · ".
    static QString metaText(const SharedResource &resource, const QDateTime &now);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SharedResource m_resource;
    std::function<void()> m_download;
    std::function<void()> m_openInBrowser;
    bool m_downloading = false;
    ResourceCardHeader *m_header;
    ClampedText *m_title;
    ClampedText *m_description;
    Avatar *m_avatar;
    QLabel *m_owner;
    QLabel *m_count;
    QLabel *m_meta;
    PillButton *m_downloadButton;
};

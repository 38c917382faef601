/*
 * Builds the card of one shared file. The header band is a painted widget whose labels the card
 * refills through show on every setResource, so the same card can follow a changed resource. The
 * card keeps the resource, the two callbacks and the downloading flag; the button and the context
 * menu both check that flag before downloading. The static helpers derive the band's tone, the
 * file type label and symbol, and the size-and-age line from the resource alone.
 */
#include "features/library/ResourceCard.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"
#include "support/ByteCountText.h"
#include "support/OrvaneDate.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The coloured band on top of the card; drawn, its texts included, so the decoration stays
// under them and inside the card's rounded top.
class ResourceCardHeader : public QWidget
{
public:
    // Fixed height of the band; the circles drawn in paintEvent are placed against it.
    static constexpr int bandHeight = 118;

    ResourceCardHeader()
    {
        setFixedHeight(bandHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(22, 18, 18, 16);
        column->setSpacing(0);
        m_course = plainLabel(QString(), OrganicFont::fixedHeading(13), QColor(255, 255, 255, 217));
        m_course->setObjectName(QStringLiteral("resourceCourse"));
        QFont spaced = m_course->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
        m_course->setFont(spaced);
        column->addWidget(m_course);
        column->addStretch(1);
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::s);
        m_symbol = new QLabel;
        m_symbol->setObjectName(QStringLiteral("resourceSymbol"));
        row->addWidget(m_symbol, 0, Qt::AlignBottom);
        m_extension = plainLabel(QString(), OrganicFont::fixedHeading(26), Qt::white);
        m_extension->setObjectName(QStringLiteral("resourceExtension"));
        row->addWidget(m_extension, 0, Qt::AlignBottom);
        row->addStretch(1);
        row->addSpacing(Space::s);
        m_category = plainLabel(QString(), OrganicFont::fixedBody(11, QFont::Bold), Qt::white);
        m_category->setObjectName(QStringLiteral("resourceCategory"));
        m_category->setContentsMargins(11, 5, 11, 5);
        row->addWidget(m_category, 0, Qt::AlignBottom);
        column->addLayout(row);
    }

    void show(const SharedResource &resource, const SubjectTone &tone)
    {
        m_fill = tone.fill;
        // A course without a code is still a course: the file is not one of no course.
        m_course->setText(resource.course ? resource.course->code : QStringLiteral("共享资料"));
        const QString symbol = ResourceCard::fileSymbol(resource.fileName);
        m_symbol->setPixmap(OrganicIcon::pixmap(symbol, 20, Qt::white, devicePixelRatioF()));
        m_symbol->setAccessibleName(symbol);
        m_extension->setText(ResourceCard::extensionLabel(resource.fileName));
        m_category->setText(resource.category);
        QColor capsule = Qt::white;
        capsule.setAlphaF(0.92);
        // The capsule's text takes the tone's colour. Qt style sheets read rgba's fourth value on
        // a 0–255 scale, hence the integer alpha. The radius is half the label's height, the font
        // height plus the 5 + 5 vertical margins, so the ends are round; a 14-pixel font gives 24
        // / 2 = 12.
        m_category->setStyleSheet(QStringLiteral("color:%1;background:rgba(255,255,255,%2);border-radius:%3px;")
                                      .arg(tone.fill.name())
                                      .arg(capsule.alpha())
                                      .arg((m_category->fontMetrics().height() + 10) / 2));
        update();
    }

    QString symbolName() const { return m_symbol->accessibleName(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF band(rect());
        // Rounded at the top only: the card's own corners, its bottom meeting the body.
        QPainterPath shape;
        // The rounded rectangle reaches 40 pixels below the band, so its lower corners fall
        // outside it. Cut back to the band, only the two top corners stay rounded, with the same
        // 32 radius the card is built with.
        shape.addRoundedRect(band.adjusted(0, 0, 0, 40), 32, 32);
        QPainterPath clip;
        clip.addRect(band);
        shape = shape.intersected(clip);
        painter.fillPath(shape, m_fill);
        // The circles below are clipped to this shape, so they never leave the band or its rounded
        // corners.
        painter.setClipPath(shape);
        painter.setPen(Qt::NoPen);
        QColor big = Qt::white;
        big.setAlphaF(0.20);
        painter.setBrush(big);
        // Anchored at the top trailing corner and pushed past it.
        painter.drawEllipse(QRectF(band.right() - 190 + 56, band.top() - 74, 190, 190));
        QColor small = Qt::white;
        small.setAlphaF(0.15);
        painter.setBrush(small);
        // It spans from 158 to 66 pixels left of the right edge and from 56 to 148 below the top,
        // so its lower part is cut off at the 118-pixel band.
        painter.drawEllipse(QRectF(band.right() - 92 - 66, band.top() + 56, 92, 92));
    }

private:
    QColor m_fill;
    QLabel *m_course;
    QLabel *m_symbol;
    QLabel *m_extension;
    QLabel *m_category;
};

ResourceCard::ResourceCard(const SharedResource &resource, const QDateTime &now, std::function<void()> download,
                           std::function<void()> openInBrowser, QWidget *parent)
    : OrganicCard(Organic::neutral100, 32, 0, Organic::Shadow::none(), nullptr, parent)
    , m_download(std::move(download))
    , m_openInBrowser(std::move(openInBrowser))
{
    setHoverLift(true);
    contentLayout()->setSpacing(0);
    m_header = new ResourceCardHeader;
    // The header goes straight into the content layout, outside the body's margins, so it spans
    // the card's width.
    contentLayout()->addWidget(m_header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 18, 16, 18);
    body->setSpacing(0);
    m_title = new ClampedText(QString(), OrganicFont::body(17, QFont::Bold), Organic::text, 2);
    m_title->setObjectName(QStringLiteral("resourceTitle"));
    body->addWidget(m_title);
    m_description = new ClampedText(QString(), OrganicFont::body(TextSize::smallPlus), Organic::neutral600, 2);
    m_description->setObjectName(QStringLiteral("resourceDescription"));
    body->addSpacing(5);
    body->addWidget(m_description);

    body->addSpacing(Space::m);
    auto *uploader = new QHBoxLayout;
    uploader->setSpacing(Space::s);
    m_avatar = new Avatar(QString(), std::nullopt, Organic::neutral200, Organic::neutral700, 26);
    uploader->addWidget(m_avatar);
    m_owner = plainLabel(QString(), OrganicFont::body(TextSize::smallPlus, QFont::DemiBold), Organic::neutral700);
    m_owner->setObjectName(QStringLiteral("resourceOwner"));
    uploader->addWidget(m_owner);
    uploader->addWidget(plainLabel(QStringLiteral("·"), OrganicFont::body(TextSize::small), Organic::neutral500));
    m_count = plainLabel(QString(), OrganicFont::body(TextSize::small), Organic::neutral600);
    m_count->setObjectName(QStringLiteral("resourceDownloads"));
    uploader->addWidget(m_count);
    uploader->addStretch(1);
    body->addLayout(uploader);

    body->addSpacing(Space::mPlus);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(Space::s);
    m_meta = plainLabel(QString(), OrganicFont::body(TextSize::small), Organic::neutral500);
    m_meta->setObjectName(QStringLiteral("resourceMeta"));
    footer->addWidget(m_meta);
    footer->addStretch(1);
    footer->addSpacing(Space::s);
    m_downloadButton = new PillButton(QStringLiteral("下载"), QStringLiteral("arrow.down"), PillButton::Style::Ghost,
                                      PillButton::Size::Compact);
    m_downloadButton->setObjectName(QStringLiteral("resourceDownload"));
    // A click while a download runs, or with no callback, does nothing.
    connect(m_downloadButton, &QAbstractButton::clicked, this, [this] {
        if (!m_downloading && m_download)
            m_download();
    });
    footer->addWidget(m_downloadButton);
    body->addLayout(footer);
    contentLayout()->addLayout(body);

    setResource(resource, now);
}

void ResourceCard::setResource(const SharedResource &resource, const QDateTime &now)
{
    m_resource = resource;
    m_header->show(resource, tone(resource));
    m_title->setText(resource.title);
    // An absent or empty description hides its line, so the uploader row moves up.
    const QString description = resource.description.value_or(QString());
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    m_avatar->setInitials(resource.owner.initials);
    m_avatar->setAvatarURL(resource.owner.avatarUrl);
    // The colours come from the owner's id, so one uploader gets the same pair on every card.
    const auto [background, foreground] = AvatarTone::colors(resource.owner.id);
    m_avatar->setColors(background, foreground);
    m_avatar->setAccessibilityName(resource.owner.name);
    m_owner->setText(resource.owner.name);
    m_count->setText(QString::number(resource.downloadCount.value_or(0)) + QStringLiteral(" 次下载"));
    m_meta->setText(metaText(resource, now));
    m_downloadButton->setToolTip(plainToolTip(QStringLiteral("下载 ") + resource.fileName));
    // Screen readers hear the title, the category and the uploader, separated by full-width
    // commas.
    setAccessibleName(resource.title + QStringLiteral("，") + resource.category + QStringLiteral("，") +
                      resource.owner.name + QStringLiteral(" 上传"));
}

void ResourceCard::setDownloading(bool downloading)
{
    m_downloading = downloading;
    // The flag gates both download paths, and the button shows its loading state.
    m_downloadButton->setLoading(downloading);
}

SubjectTone ResourceCard::tone(const SharedResource &resource)
{
    // A file without a course id passes its category text as the id, so files of one category and
    // no course share a tone.
    return SubjectTone::forId(resource.courseId.value_or(resource.category));
}

namespace {

QString extensionOf(const QString &fileName)
{
    // Only the last path component counts, so a dot in a folder name is ignored. "v1.2/notes"
    // gives no extension, "a.tar.gz" gives "gz", and "file." gives an empty one.
    const QString last = fileName.section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1);
}

} // namespace

QString ResourceCard::extensionLabel(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    // An empty extension, from no dot or a trailing dot, shows "文件".
    return extension.isEmpty() ? QStringLiteral("文件") : extension.toUpper();
}

QString ResourceCard::fileSymbol(const QString &fileName)
{
    // Lower-cased first, so "Slides.PPTX" gets the slide symbol; anything unlisted gets the
    // generic document symbol.
    const QString extension = extensionOf(fileName).toLower();
    if (extension == QLatin1String("ppt") || extension == QLatin1String("pptx"))
        return QStringLiteral("rectangle.on.rectangle.angled");
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx"))
        return QStringLiteral("doc.text.fill");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("doc.richtext.fill");
    return QStringLiteral("doc.fill");
}

QString ResourceCard::metaText(const SharedResource &resource, const QDateTime &now)
{
    QString text = byteCountText(resource.sizeBytes);
    // The age part is added only when a creation time is present; without one the line shows just
    // the size.
    if (resource.createdAt)
        text += QStringLiteral(" · ") + OrvaneDate::relative(resource.createdAt, now);
    return text;
}

void ResourceCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *download = menu.addAction(QStringLiteral("下载到…"));
    QAction *open = menu.addAction(QStringLiteral("在浏览器中打开"));
    // exec blocks until the menu closes and returns null when nothing is chosen, which matches
    // neither action.
    QAction *chosen = menu.exec(event->globalPos());
    // The same guard as the button's, so the menu cannot start a second download.
    if (chosen == download && !m_downloading && m_download)
        m_download();
    else if (chosen == open && m_openInBrowser)
        m_openInBrowser();
}

/*
 * Builds the upload sheet. Its widgets write each edit into ResourceUploadStore through signals,
 * and render copies the store's state back onto them after every changed signal, so the store
 * holds the form's state. A file comes in through the dashed box, by a click that opens the file
 * panel or by a drop, and goes to the store's loadFile. The upload starts from the button or
 * Return once canSubmit allows it. During an upload the file box, course menu, close and cancel
 * buttons are disabled and dismissal is refused.
 */
#include "features/library/ResourceUploadSheet.h"

#include "design/ActivitySpinner.h"
#include "design/FilePanel.h"
#include "design/FocusRingButton.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "features/library/ResourceUploadStore.h"
#include "support/ByteCountText.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

// The file box: a dashed drop target that opens the panel when clicked.
class ResourceFileBox : public FocusRingButton
{
public:
    // `accepts` says whether a pick or a drop may start now; `read` takes the chosen path.
    ResourceFileBox(std::function<bool()> accepts, std::function<void(const QString &)> read)
        : m_accepts(std::move(accepts))
        , m_read(std::move(read))
    {
        // The box only feeds a path to m_read. It asks m_accepts each time whether a pick or drop
        // may start, so the sheet's uploading state decides.
        setAcceptDrops(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("选择要共享的文件"));
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::lPlus, Space::lPlus, Space::l + 6, Space::lPlus);
        row->setSpacing(Space::l);
        // The tile is painted; this keeps its room and the gap after it (a layout adds no
        // spacing next to a spacer).
        row->addSpacing(tileSide + Space::l);
        auto *column = new QVBoxLayout;
        column->setSpacing(Space::xs);
        m_name = plainLabel(QString(), OrganicFont::body(14, QFont::Bold), Organic::text);
        m_name->setObjectName(QStringLiteral("resourceUploadFileName"));
        m_detail = plainLabel(QString(), OrganicFont::body(TextSize::small), Organic::neutral600);
        m_detail->setObjectName(QStringLiteral("resourceUploadFileDetail"));
        column->addWidget(m_name);
        column->addWidget(m_detail);
        row->addLayout(column, 1);
        m_action = plainLabel(QString(), OrganicFont::body(TextSize::smallPlus, QFont::Bold), Organic::accent700);
        row->addWidget(m_action);
        // The labels let mouse events through, so hover, clicks and the pointing cursor belong to
        // the button itself.
        for (QLabel *label : {m_name, m_detail, m_action})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // At least the tile plus the top and bottom margins: 56 + 2 × lPlus.
        setMinimumHeight(tileSide + 2 * Space::lPlus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setFile(const std::optional<QString> &name, qint64 bytes)
    {
        m_hasFile = name.has_value();
        // With no file, the name line shows the prompt and the detail line the hint. The tooltip
        // carries the full name only when a file is set, since fitName may shorten it.
        m_fullName = name.value_or(QStringLiteral("选择 PDF、PPT 或 Word 文件"));
        m_detail->setText(m_hasFile ? byteCountText(bytes) : QStringLiteral("点击浏览，或从文件管理器拖入"));
        m_action->setText(m_hasFile ? QStringLiteral("更换") : QStringLiteral("浏览…"));
        m_name->setToolTip(m_hasFile ? plainToolTip(m_fullName) : QString());
        fitName();
        update();
    }

    // A drop: the first file location of the drop, read; anything else refused.
    bool takeDrop(const QMimeData *data)
    {
        if (!m_accepts() || !data)
            return false;
        // Only the first local file counts; links that are not local files are skipped, and a drop
        // with none is refused.
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile()) {
                m_read(url.toLocalFile());
                return true;
            }
        }
        return false;
    }

protected:
    static constexpr int tileSide = 56;

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, 26, 26);
        painter.save();
        // The fill is faint at rest and full while hovered or dragged over, and the dashed outline
        // then turns to the accent colour.
        painter.setOpacity(m_hovering ? 1.0 : 0.6);
        painter.fillPath(shape, Organic::neutral100);
        painter.restore();
        QPen dash(m_hovering ? Organic::accent : Organic::neutral400, 2);
        dash.setDashPattern({3.5, 3});
        painter.setPen(dash);
        painter.drawPath(shape);

        // The tile is painted in the room kept by the layout's spacing, centred vertically at the
        // left margin. The 24-pixel icon is offset by 12 so it sits at the tile's centre.
        const QRectF tile(Space::lPlus, (height() - tileSide) / 2.0, tileSide, tileSide);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 18, 18);
        painter.fillPath(tilePath, m_hasFile ? Organic::sage200 : Organic::accent100);
        const QString symbol = m_hasFile ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.badge.plus");
        const QColor ink = m_hasFile ? Organic::sage700 : Organic::accent700;
        const QPixmap icon = OrganicIcon::pixmap(symbol, 24, ink, devicePixelRatioF());
        painter.drawPixmap(QPointF(tile.center().x() - 12, tile.center().y() - 12), icon);
        // The focus ring follows the same box and radius as the outline.
        paintFocusRing(painter, box, 26);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        FocusRingButton::resizeEvent(event);
        // The name is elided to the label's width, so a new width needs a new elision.
        fitName();
    }

    void enterEvent(QEnterEvent *event) override
    {
        FocusRingButton::enterEvent(event);
        setHovering(true);
    }

    void leaveEvent(QEvent *event) override
    {
        FocusRingButton::leaveEvent(event);
        setHovering(false);
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // A drag is accepted only while picking is allowed and it carries links; after a refused
        // enter, no drop arrives.
        if (m_accepts() && event->mimeData()->hasUrls()) {
            setHovering(true);
            event->acceptProposedAction();
        }
    }

    void dragLeaveEvent(QDragLeaveEvent *) override { setHovering(false); }

    void dropEvent(QDropEvent *event) override
    {
        // The hover look ends with the drop either way; a drop with no local file is ignored, so
        // the source sees it refused.
        setHovering(false);
        if (takeDrop(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    void setHovering(bool hovering)
    {
        // Skips the repaint when nothing changes, since both enter and drag enter can set it.
        if (hovering == m_hovering)
            return;
        m_hovering = hovering;
        update();
    }

    void fitName()
    {
        // Middle elision keeps both the start of the name and its extension; a label not yet laid
        // out still gets 40 pixels of room.
        const int room = std::max(40, m_name->width());
        m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideMiddle, room));
    }

    std::function<bool()> m_accepts;
    std::function<void(const QString &)> m_read;
    QLabel *m_name;
    QLabel *m_detail;
    QLabel *m_action;
    QString m_fullName;
    bool m_hasFile = false;
    bool m_hovering = false;
};

// The course menu: a capsule showing the choice, opening the list of courses.
class ResourceCourseMenu : public FocusRingButton
{
public:
    ResourceCourseMenu()
    {
        setCursor(Qt::PointingHandCursor);
        // The capsule is 44 pixels high; the extra 4 below hold its shadow, matching the −4 in the
        // capsule rectangle.
        setFixedHeight(44 + 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // In the chevron's place while the courses load.
        m_spinner = new ActivitySpinner(symbolSide, Organic::neutral500, this);
        m_spinner->setObjectName(QStringLiteral("resourceUploadCoursesLoading"));
        m_spinner->hide();
    }

    void show(const QString &label, bool chosen, bool loading)
    {
        m_label = label;
        // A chosen course is drawn in the text colour, the placeholder in a lighter one.
        m_chosen = chosen;
        m_spinner->setVisible(loading);
        setAccessibleName(label);
        update();
    }

    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled menu, as during an upload, is drawn at 60 % opacity.
        painter.setOpacity(isEnabled() ? 1.0 : 0.6);
        const QRectF capsule = QRectF(rect()).adjusted(1, 0, -1, -4);
        OrganicShadow::paint(painter, capsule, capsule.height() / 2, Organic::shadowSm);
        QPainterPath path;
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(path, Organic::neutral100);
        // The text stops 20 pixels short of the right padding to leave room for the chevron, and
        // is cut with an ellipsis when longer.
        const QRectF text = capsule.adjusted(Space::lPlus, 0, -Space::lPlus - 20, 0);
        painter.setFont(OrganicFont::body(TextSize::bodyPlus));
        painter.setPen(m_chosen ? Organic::text : Organic::neutral600);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(m_label, Qt::ElideRight, int(text.width())));
        // The spinner covers the chevron's box, so only one of the two is drawn.
        if (!m_spinner->isVisible()) {
            const QPixmap icon = OrganicIcon::pixmap(QStringLiteral("chevron.down"), symbolSide, Organic::neutral500,
                                                     devicePixelRatioF());
            painter.drawPixmap(symbolBox().topLeft(), icon);
        }
        paintFocusRing(painter, capsule, capsule.height() / 2);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        FocusRingButton::resizeEvent(event);
        m_spinner->setGeometry(symbolBox().toAlignedRect());
    }

private:
    static constexpr int symbolSide = 11;

    QRectF symbolBox() const
    {
        // Must match the capsule in paintEvent, or the spinner and chevron would not sit at the
        // capsule's right end.
        const QRectF capsule = QRectF(rect()).adjusted(1, 0, -1, -4);
        return {capsule.right() - Space::lPlus - symbolSide, capsule.center().y() - symbolSide / 2.0, qreal(symbolSide),
                qreal(symbolSide)};
    }

    QString m_label;
    bool m_chosen = false;
    ActivitySpinner *m_spinner;
};

namespace {

// Stacks a caption above its control; used for each labelled row of the form.
QWidget *field(const QString &label, QWidget *control)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    column->addWidget(plainLabel(label, OrganicFont::body(TextSize::body, QFont::DemiBold), Organic::neutral700));
    column->addWidget(control);
    return box;
}

QStringList documentFilters()
{
    QStringList patterns;
    // Each extension is listed in both cases inside one filter, giving "*.pdf *.PDF *.ppt *.PPT …"
    // within the caption's parentheses.
    for (const char *extension : {"pdf", "ppt", "pptx", "doc", "docx"}) {
        const QString lower = QString::fromLatin1(extension);
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    return {QStringLiteral("PDF、PPT 与 Word 文件 (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

} // namespace

ResourceUploadSheet::ResourceUploadSheet(Toasts *toasts, QWidget *parent)
    : SheetFrame(QStringLiteral("上传资源"), parent)
    , m_store(new ResourceUploadStore(toasts, this))
{
    setSizes({640, 660}, {660, 700});
    // The sheet cannot be dismissed while an upload runs; render disables the close and cancel
    // buttons for the same state.
    setDismissible([this] { return !m_store->isUploading(); });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 28, 28, 28);
    root->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *heading = new QVBoxLayout;
    heading->setSpacing(Space::xsPlus);
    heading->addWidget(plainLabel(QStringLiteral("上传资源"), OrganicFont::heading(26), Organic::text));
    heading->addWidget(plainLabel(QStringLiteral("PDF、PPT、PPTX、DOC 或 DOCX，单个文件不超过 50 MB。"),
                                  OrganicFont::body(TextSize::body), Organic::neutral700, true));
    header->addLayout(heading, 1);
    m_close = new RoundIconButton(QStringLiteral("xmark"), Organic::neutral100, Organic::neutral700, 36,
                                  Organic::shadowSm, QStringLiteral("关闭"));
    m_close->setObjectName(QStringLiteral("resourceUploadClose"));
    connect(m_close, &QAbstractButton::clicked, this, &ResourceUploadSheet::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    root->addLayout(header);

    auto *form = new QWidget;
    form->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 22, 0, Space::s);
    column->setSpacing(Space::l);

    // The first lambda gates both pick and drop; the second hands a dropped path straight to the
    // store.
    m_fileBox = new ResourceFileBox([this] { return !m_store->isUploading(); },
                                    [this](const QString &path) { m_store->loadFile(path); });
    m_fileBox->setObjectName(QStringLiteral("resourceUploadFileBox"));
    connect(m_fileBox, &QAbstractButton::clicked, this, &ResourceUploadSheet::pickFile);
    column->addWidget(m_fileBox);

    m_title = new PillTextField(QStringLiteral("例如：呼吸系统期末复习提纲"));
    m_title->setObjectName(QStringLiteral("resourceUploadTitle"));
    // Every keystroke goes to the store. render writes the store's title back only when it
    // differs, so typing does not reset the field.
    connect(m_title, &PillTextField::textChanged, m_store, &ResourceUploadStore::setTitle);
    column->addWidget(field(QStringLiteral("资料标题"), m_title));

    auto *pair = new QHBoxLayout;
    pair->setSpacing(Space::mPlus);
    m_courseMenu = new ResourceCourseMenu;
    m_courseMenu->setObjectName(QStringLiteral("resourceUploadCourse"));
    // The menu is built anew on each click from the store's current courses, so courses that
    // arrive after the sheet opens are listed.
    connect(m_courseMenu, &QAbstractButton::clicked, this, [this] {
        QMenu menu(this);
        QAction *none = menu.addAction(QStringLiteral("不指定科目"));
        // The store is the context of each connection, so the actions are disconnected once the
        // store is gone.
        connect(none, &QAction::triggered, m_store, [this] { m_store->setCourseId(std::nullopt); });
        if (!m_store->courses().empty())
            menu.addSeparator();
        for (const Course &course : m_store->courses()) {
            // An action's text takes "&" as a mnemonic; the course's own "&" stays a character.
            QString title = course.code + QStringLiteral(" · ") + course.name;
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction *item = menu.addAction(title);
            // The id is copied per action, so each item sets its own course.
            const QString id = course.id;
            connect(item, &QAction::triggered, m_store, [this, id] { m_store->setCourseId(id); });
        }
        // Opens just below the capsule's left edge and blocks until a choice is made or the menu
        // is dismissed.
        menu.exec(m_courseMenu->mapToGlobal(QPoint(0, m_courseMenu->height())));
    });
    pair->addWidget(field(QStringLiteral("所属科目"), m_courseMenu), 1, Qt::AlignTop);
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(Space::xsPlus);
    for (const QString &category : ResourceUploadStore::categories()) {
        auto *chip = new PillToggle(category);
        chip->setObjectName(QStringLiteral("resourceUploadCategory"));
        // A click only tells the store. render then turns on exactly the chips whose text equals
        // the store's category, so the chips follow the store rather than their own toggling.
        connect(chip, &QAbstractButton::clicked, m_store, [this, category] { m_store->setCategory(category); });
        chipRow->addWidget(chip);
        m_categories.append(chip);
    }
    pair->addWidget(field(QStringLiteral("类型"), chips), 0, Qt::AlignTop);
    column->addLayout(pair);

    m_description = new PillTextEditor(QStringLiteral("说明内容、适用课程或版本"), 96);
    m_description->setObjectName(QStringLiteral("resourceUploadDescription"));
    // Description edits go to the store like the title's, but render never writes them back.
    connect(m_description, &PillTextEditor::textChanged, m_store, &ResourceUploadStore::setDescription);
    column->addWidget(field(QStringLiteral("简介"), m_description));

    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("resourceUploadNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(
        QStringLiteral("#resourceUploadNote { background: %1; border-radius: 22px; }").arg(Organic::sage100.name()));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(Space::l, Space::mPlus, Space::l, Space::mPlus);
    noteRow->setSpacing(Space::m);
    noteRow->addWidget(symbolLabel(QStringLiteral("lock.shield.fill"), 18, Organic::sage700), 0, Qt::AlignTop);
    auto *noteText = new QVBoxLayout;
    noteText->setSpacing(3);
    noteText->addWidget(plainLabel(QStringLiteral("先安全检查，再对同学可见"),
                                   OrganicFont::body(TextSize::body, QFont::Bold), Organic::sage800));
    noteText->addWidget(
        plainLabel(QStringLiteral("文件会直接传到加密存储，通过安全检查后才发布；未通过的文件不会出现在资源中心。"),
                   OrganicFont::body(TextSize::small), Organic::sage800, true));
    noteRow->addLayout(noteText, 1);
    column->addWidget(note);

    auto *rightsRow = new QHBoxLayout;
    rightsRow->setSpacing(Space::s);
    m_rights = new QCheckBox;
    m_rights->setObjectName(QStringLiteral("resourceUploadRights"));
    // Tinted with the second accent: the check and the outline around the box.
    QPalette tint = m_rights->palette();
    tint.setColor(QPalette::Text, Organic::accent2);
    tint.setColor(QPalette::Highlight, Organic::accent2);
    m_rights->setPalette(tint);
    const QString rightsText = QStringLiteral("我确认有权分享此文件，且其中不包含未经授权的答案、个人信息或受限材料。");
    m_rights->setAccessibleName(rightsText);
    // Toggling, by the box itself or through the label, records in the store whether the rights
    // are confirmed.
    connect(m_rights, &QCheckBox::toggled, m_store, &ResourceUploadStore::setConfirmsRights);
    rightsRow->addWidget(m_rights, 0, Qt::AlignTop);
    QLabel *rightsLabel = m_rightsLabel =
        plainLabel(rightsText, OrganicFont::body(TextSize::smallPlus), Organic::neutral700, true);
    // The buddy links the label to the box; ticking it on click comes from the event filter
    // installed below.
    rightsLabel->setBuddy(m_rights);
    rightsRow->addWidget(rightsLabel, 1);
    column->addLayout(rightsRow);

    m_error = plainLabel(QString(), OrganicFont::body(TextSize::smallPlus, QFont::DemiBold), Organic::accent700, true);
    m_error->setObjectName(QStringLiteral("resourceUploadError"));
    column->addWidget(m_error);
    column->addStretch(1);

    // The form scrolls inside the sheet, between the fixed header and the bottom buttons.
    QScrollArea *scroll = scrollArea(form);
    // Linux shows no overlay indicator while scrolling: a bar, when the form is taller than the
    // sheet, tells that the rights box and the error line are further down.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    root->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, Space::lPlus, 0, 0);
    bottom->setSpacing(Space::m);
    bottom->addStretch(1);
    m_cancel = new PillButton(QStringLiteral("取消"), std::nullopt, PillButton::Style::Outline);
    m_cancel->setObjectName(QStringLiteral("resourceUploadCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &ResourceUploadSheet::reject);
    bottom->addWidget(m_cancel);
    m_upload = new PillButton(QStringLiteral("上传"), QStringLiteral("arrow.up"), PillButton::Style::Ink);
    m_upload->setObjectName(QStringLiteral("resourceUploadSubmit"));
    connect(m_upload, &QAbstractButton::clicked, this, &ResourceUploadSheet::startUpload);
    bottom->addWidget(m_upload);
    root->addLayout(bottom);

    // A click in the rights text ticks the box, as the label of a checkbox does.
    rightsLabel->installEventFilter(this);
    rightsLabel->setCursor(Qt::PointingHandCursor);

    // Any store change redraws the whole form, and completed is passed on as the sheet's own
    // signal.
    connect(m_store, &ResourceUploadStore::changed, this, &ResourceUploadSheet::render);
    connect(m_store, &ResourceUploadStore::completed, this, &ResourceUploadSheet::completed);
    render();
}

ResourceUploadSheet::~ResourceUploadSheet() = default;

void ResourceUploadSheet::showEvent(QShowEvent *event)
{
    SheetFrame::showEvent(event);
    // Courses are requested once per sheet, on the first show rather than at construction; later
    // shows never request them again.
    if (m_coursesAsked)
        return;
    m_coursesAsked = true;
    m_store->loadCourses();
}

void ResourceUploadSheet::pickFile()
{
    // No panel opens during an upload.
    if (m_store->isUploading())
        return;
    FilePanelOptions options;
    options.title = QStringLiteral("选择资料文件");
    options.acceptLabel = QStringLiteral("选择");
    options.nameFilters = documentFilters();
    // The sheet may close or be destroyed while the panel is open; the guarded pointer then reads
    // null.
    const QPointer<ResourceUploadSheet> self(this);
    // A lambda without captures, taking its arguments by value: a coroutine's parameters are
    // copied into its frame, which outlives this call, while captures would live in the lambda
    // object that ends with this function.
    const auto chosen = [](QPointer<ResourceUploadSheet> sheet, FilePanelOptions panel) -> QCoro::Task<void> {
        const QStringList files = co_await FilePanel::choose(sheet, panel);
        // The state may have changed during the wait, so the sheet, the choice and the uploading
        // state are checked again; only the first file counts.
        if (sheet && !files.isEmpty() && !sheet->m_store->isUploading())
            sheet->m_store->loadFile(files.first());
    };
    chosen(self, options);
}

void ResourceUploadSheet::startUpload()
{
    // Both the button and Return come here. Return does not depend on the button's enabled state,
    // so the same checks are made here.
    if (m_store->canSubmit() && !m_store->isUploading())
        m_store->upload();
}

void ResourceUploadSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The form's default action; the description keeps Return for its lines.
        startUpload();
        event->accept();
        return;
    }
    SheetFrame::keyPressEvent(event);
}

bool ResourceUploadSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The release of any mouse button on the rights label toggles the box, and the event is
    // consumed so the label does nothing else with it.
    if (watched == m_rightsLabel && event->type() == QEvent::MouseButtonRelease) {
        m_rights->toggle();
        return true;
    }
    return SheetFrame::eventFilter(watched, event);
}

void ResourceUploadSheet::render()
{
    const ResourceUploadStore &store = *m_store;
    const bool uploading = store.isUploading();
    const std::optional<PendingResourceFile> &file = store.file();
    // The file box shows the name and the byte count of the data already read; without a file it
    // shows the prompt.
    m_fileBox->setFile(file ? std::optional<QString>(file->name) : std::nullopt, file ? file->data.size() : 0);
    m_fileBox->setEnabled(!uploading);
    if (m_title->text() != store.title())
        m_title->setText(store.title());
    // The label comes from the store. It is drawn as chosen only when a course id is set, and the
    // spinner shows while courses load.
    m_courseMenu->show(store.selectedCourseLabel(), store.courseId().has_value(), store.coursesLoading());
    m_courseMenu->setEnabled(!uploading);
    for (PillToggle *chip : std::as_const(m_categories))
        chip->setOn(chip->text() == store.category());
    m_close->setEnabled(!uploading);
    m_cancel->setEnabled(!uploading);
    // Enabled whenever the store allows submission; during an upload the button also shows its
    // loading state.
    m_upload->setEnabled(store.canSubmit());
    m_upload->setLoading(uploading);
    m_error->setText(store.errorText().value_or(QString()));
    // The error line takes no room unless the store has an error text.
    m_error->setVisible(store.errorText().has_value());
}

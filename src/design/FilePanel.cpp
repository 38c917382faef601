#include "design/FilePanel.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTextDocument>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <optional>

namespace {

// Turns the panel's end into one signal that also fires when the panel is destroyed from
// outside (its parent window closing), so an awaiting caller always resumes.
class PanelOutcome : public QObject
{
    Q_OBJECT
public:
    void watch(QFileDialog *panel)
    {
        connect(panel, &QDialog::finished, this, &PanelOutcome::finished);
        connect(panel, &QObject::destroyed, this, [this] { emit finished(QDialog::Rejected); });
    }

signals:
    void finished(int result);
};

// Owns the panel for the length of one wait; the parent may have deleted it already.
struct PanelHolder
{
    QPointer<QFileDialog> panel;

    ~PanelHolder()
    {
        if (panel) {
            QObject::disconnect(panel, nullptr, nullptr, nullptr);
            delete panel;
        }
    }
};

// Qt's panel adds its default suffix only to a name with no dot in it, so "notes.v2" would be
// saved as a file nothing opens by its type, and keeps the dots and spaces a name ends in. This
// one drops those and gives every typed name whose extension is not the panel's that extension,
// before Qt's accept asks about a file that is there: the question then names the file that
// would really be replaced.
class FilePanelDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        if (acceptMode() == AcceptSave && !completeTypedName())
            return;
        QFileDialog::accept();
    }

private:
    // False when the typed name is no name to save under: the panel then stays as it is, with
    // the name left to mend, as it does for an empty one.
    bool completeTypedName()
    {
        auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field)
            return true;
        const QString typed = field->text();
        // Several quoted names are not a save's; Qt refuses them itself.
        if (typed.isEmpty() || typed.contains(u'"'))
            return true;
        QString path = typed;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        const QFileInfo target(directory().absoluteFilePath(path));
        // A folder's name opens that folder ("." and ".." too).
        if (target.fileName().isEmpty() || target.isDir())
            return true;
        // Dots and spaces at the end of a name are slips nobody reads: desktop panels drop them,
        // so "notes." is not saved as "notes..pdf" nor "复习 " as "复习 .pptx".
        // Of dots and spaces only ("...", ". .", a full-width space, "sub/..."), Qt would save a
        // hidden file or "   .pptx": nothing the student could find again.
        if (FilePanel::namesNothing(target.fileName()))
            return false;
        const qsizetype slips = trailingSlips(target.fileName());
        const QString name = typed.chopped(slips);
        const QString suffix = defaultSuffix();
        const bool suffixed = suffix.isEmpty() || name.endsWith(u'.' + suffix, Qt::CaseInsensitive);
        if (suffixed && slips == 0)
            return true;
        // A file picked in the list wins over the typed name in Qt's choice: the typed name,
        // mended, is the one meant.
        if (auto *list = findChild<QAbstractItemView *>(QStringLiteral("listView")); list && list->selectionModel())
            list->selectionModel()->clear();
        field->setText(suffixed ? name : name + u'.' + suffix);
        return true;
    }

    static qsizetype trailingSlips(const QString &name)
    {
        qsizetype count = 0;
        while (count < name.size()) {
            const QChar last = name.at(name.size() - 1 - count);
            if (last != u'.' && !last.isSpace())
                break;
            ++count;
        }
        return count;
    }
};

QFileDialog *makePanel(QWidget *parent, const FilePanelOptions &options)
{
    auto *panel = new FilePanelDialog(parent);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setWindowTitle(options.title);
    if (!options.acceptLabel.isEmpty())
        panel->setLabelText(QFileDialog::Accept, options.acceptLabel);
    panel->setAcceptMode(options.acceptMode);
    panel->setFileMode(options.fileMode);
    panel->setDefaultSuffix(options.defaultSuffix);
    if (!options.nameFilters.isEmpty()) {
        panel->setNameFilters(options.nameFilters);
        if (!options.selectedNameFilter.isEmpty())
            panel->selectNameFilter(options.selectedNameFilter);
    }
    const bool hasDirectory = !options.directory.isEmpty() && QDir(options.directory).exists();
    panel->setDirectory(hasDirectory ? options.directory : QDir::homePath());
    if (!options.proposedName.isEmpty())
        panel->selectFile(options.proposedName);

    if (!options.message.isEmpty()) {
        auto *message = new QLabel(options.message, panel);
        message->setObjectName(QLatin1String(FilePanel::messageObjectName));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        panel->setToolTip(Qt::convertFromPlainText(options.message));
    }
    panel->setWindowModality(options.modality);
    return panel;
}

} // namespace

namespace FilePanel {

QStringList imageNameFilters()
{
    QStringList anyImage = {QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                            QStringLiteral("*.heic"), QStringLiteral("*.heif"), QStringLiteral("*.webp"),
                            QStringLiteral("*.gif"),  QStringLiteral("*.tif"),  QStringLiteral("*.tiff"),
                            QStringLiteral("*.bmp")};
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!anyImage.contains(pattern))
            anyImage.append(pattern);
    }
    return {
        QStringLiteral("JPEG 图片 (*.jpg *.jpeg *.jpe *.jfif)"),
        QStringLiteral("PNG 图片 (*.png)"),
        QStringLiteral("HEIC 图片 (*.heic *.heif)"),
        QStringLiteral("WebP 图片 (*.webp)"),
        QStringLiteral("GIF 图片 (*.gif)"),
        QStringLiteral("TIFF 图片 (*.tif *.tiff)"),
        QStringLiteral("BMP 图片 (*.bmp)"),
        QStringLiteral("所有图片 (%1)").arg(anyImage.join(QLatin1Char(' '))),
    };
}

QString picturesDirectory()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

bool namesNothing(const QString &name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.' || c.isSpace(); });
}

QCoro::Task<QStringList> choose(QWidget *parent, FilePanelOptions options)
{
    PanelHolder holder{makePanel(parent, options)};
    PanelOutcome outcome;
    outcome.watch(holder.panel);
    holder.panel->show();

    auto finished = qCoro(&outcome, &PanelOutcome::finished);
    const std::optional<int> result = co_await finished;
    if (!result || *result != QDialog::Accepted || !holder.panel)
        co_return QStringList();
    QStringList chosen = holder.panel->selectedFiles();
    chosen.removeAll(QString());
    co_return chosen;
}

} // namespace FilePanel

#include "FilePanel.moc"

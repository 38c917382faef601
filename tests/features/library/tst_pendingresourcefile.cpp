#include "common/FileCutter.h"
#include "common/TestMain.h"
#include "features/library/PendingResourceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPendingResourceFile : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString make(const QString &name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            qFatal("cannot make %s", qPrintable(path));
        if (size > 0) {
            file.seek(0);
            file.write("%PDF");
        }
        return path;
    }

    // The text the sheet would show for `path`, or the MIME type and name of a file it takes.
    static QString outcome(const QString &path)
    {
        try {
            const PendingResourceFile file = PendingResourceFile::read(path);
            return file.mimeType + QLatin1Char(' ') + file.name + QLatin1Char(' ') + QString::number(file.data.size());
        } catch (const std::exception &error) {
            return orvaneMessage(error);
        }
    }

private Q_SLOTS:
    void reads_data()
    {
        const QString size = QStringLiteral("文件必须大于 0 且不超过 50 MB。");
        const QString type = QStringLiteral("仅支持 PDF、PPT、PPTX、DOC 与 DOCX。");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the limit") << "limit.pdf" << qint64(52428800) << "application/pdf limit.pdf 52428800";
        QTest::newRow("one more") << "over.pdf" << qint64(52428801) << size;
        QTest::newRow("empty") << "empty.pdf" << qint64(0) << size;
        QTest::newRow("60 MB of text: the size first") << "big.txt" << qint64(60 * 1024 * 1024) << size;
        QTest::newRow("capitals") << "a.PDF" << qint64(10) << "application/pdf a.PDF 10";
        QTest::newRow("zip after pdf") << "x.pdf.zip" << qint64(10) << type;
        QTest::newRow("text") << "notes.txt" << qint64(10) << type;
        QTest::newRow("no extension") << "README" << qint64(10) << type;
        QTest::newRow("only the last extension counts")
            << "deck.final.pptx" << qint64(10)
            << "application/vnd.openxmlformats-officedocument.presentationml.presentation deck.final.pptx 10";
        QTest::newRow("word") << "w.doc" << qint64(5) << "application/msword w.doc 5";
    }
    void reads()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        const QString path = make(name, bytes);
        QCOMPARE(outcome(path), expected);
        QFile::remove(path);
    }

    // Another program cuts the file to half and lets it grow back, over and over, while it is
    // read: every read ends with the whole file at one of its sizes or with the changed-file
    // text, and none takes the process down (a mapped copy that meets the cut is a SIGBUS).
    void aFileCutShortWhileReadIsRefusedNotFatal()
    {
        constexpr qint64 full = 8 * 1024 * 1024;
        const QString path = make(QStringLiteral("changing.pdf"), full);
        const QString changed = QStringLiteral("文件读取过程中发生变化，请重新选择。");
        const QStringList whole{QStringLiteral("application/pdf changing.pdf %1").arg(full),
                                QStringLiteral("application/pdf changing.pdf %1").arg(full / 2)};
        QStringList unexpected;
        {
            FileCutter cutter(path, full);
            for (int round = 0; round < 100; ++round) {
                const QString seen = outcome(path);
                if (seen != changed && !whole.contains(seen))
                    unexpected << seen;
            }
        }
        QCOMPARE(unexpected, QStringList());
    }

    void aFolderIsNoFile()
    {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("x.docx")));
        QCOMPARE(outcome(folder.filePath(QStringLiteral("x.docx"))), QStringLiteral("请选择普通文件。"));
    }

    // The file system's own words, not one of the sheet's texts.
    void aMissingFileFailsAsTheFileSystemSays()
    {
        const QString path = folder.filePath(QStringLiteral("gone.pdf"));
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        QCOMPARE(outcome(path), probe.errorString());
        try {
            PendingResourceFile::read(path);
            QFAIL("read a missing file");
        } catch (const ResourceUploadError &) {
            QFAIL("a missing file is not the sheet's error");
        } catch (const FileSystemError &) {
        }
    }
};

ORVANE_TEST_GUILESS_MAIN(TestPendingResourceFile)
#include "tst_pendingresourcefile.moc"

#include "common/TestMain.h"
#include "design/Organic.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMSpelling.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString placeholder = QStringLiteral("输入消息…（Enter 发送）");

} // namespace

class TestDMMessageEditor : public QObject
{
    Q_OBJECT

    int m_submits = 0;

    std::unique_ptr<DMMessageEditor> shownEditor()
    {
        auto editor = std::make_unique<DMMessageEditor>(placeholder, [this] { ++m_submits; });
        editor->resize(360, editor->height());
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor.get()))
            return nullptr;
        return editor;
    }

private Q_SLOTS:
    // The process's dictionary is the two words beside this test, whatever the machine has
    // installed, so the spelling test sees the same underlines everywhere.
    void initTestCase()
    {
        const QString fixtures = QFINDTESTDATA("fixtures");
        QVERIFY(QFileInfo::exists(fixtures + QStringLiteral("/en_US.dic")));
        qputenv("DICPATH", QFile::encodeName(fixtures));
    }

    void init() { m_submits = 0; }

    // Return sends and leaves the text; Shift+Return (and the keypad's Enter with it) breaks the
    // line; Return while an input method composes is the input method's.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<int>("submits");
        QTest::addColumn<QString>("text");
        QTest::newRow("Return") << int(Qt::Key_Return) << false << false << false << 1 << "hi";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << false << false << 1 << "hi";
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << true << false << false << 0 << "hi\n";
        QTest::newRow("Return while composing") << int(Qt::Key_Return) << false << true << false << 0 << "hi";
        // A held Return's repeat is a Return too: it asks to send and breaks no line.
        QTest::newRow("a held Return's repeat") << int(Qt::Key_Return) << false << false << true << 1 << "hi";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(bool, composing);
        QFETCH(bool, repeated);
        QFETCH(int, submits);
        QFETCH(QString, text);
        DMMessageEditor editor(placeholder, [this] { ++m_submits; });
        editor.setText(QStringLiteral("hi"));
        editor.editor()->moveCursor(QTextCursor::End);
        if (composing) {
            QInputMethodEvent preedit(QStringLiteral("ni"), {});
            QCoreApplication::sendEvent(editor.editor(), &preedit);
        }
        QKeyEvent press(QEvent::KeyPress, key, shift ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\r"),
                        repeated);
        QCoreApplication::sendEvent(editor.editor(), &press);
        QCOMPARE(m_submits, submits);
        QCOMPARE(editor.text(), text);
    }

    // Not sendable: dimmed, read-only but selectable, and Return does nothing at all.
    void notSendable()
    {
        DMMessageEditor editor(placeholder, [this] { ++m_submits; });
        editor.setText(QStringLiteral("草稿"));
        editor.setSendable(false);
        QTest::keyClick(editor.editor(), Qt::Key_Return);
        QTest::keyClick(editor.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_submits, 0);
        QCOMPARE(editor.text(), QStringLiteral("草稿"));
        QVERIFY(editor.editor()->isReadOnly());
        QVERIFY(editor.editor()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        auto *dimmed = qobject_cast<QGraphicsOpacityEffect *>(editor.graphicsEffect());
        QVERIFY(dimmed);
        QCOMPARE(dimmed->opacity(), 0.6);

        editor.setSendable(true);
        QVERIFY(!editor.graphicsEffect());
        QTest::keyClick(editor.editor(), Qt::Key_Return);
        QCOMPARE(m_submits, 1);
    }

    // One line is 46 points; thirty lines stop at 160 and scroll; cleared from outside it is one
    // line again, with the placeholder.
    void growth()
    {
        auto editor = shownEditor();
        QVERIFY(editor);
        QCOMPARE(editor->editor()->accessibleName(), QStringLiteral("输入消息"));
        // One line and its 26 points of insets, never under 46 (with the CJK system font here a
        // line is a little over 20 points, so one line measures 47).
        const int oneLine = std::max(DMMessageEditor::minHeight,
                                     int(std::ceil(QFontMetricsF(editor->editor()->font()).lineSpacing() + 26)));
        QVERIFY(oneLine <= DMMessageEditor::minHeight + 1);
        QCOMPARE(editor->panelHeight(), oneLine);
        editor->setText(QStringLiteral("一行"));
        QCOMPARE(editor->panelHeight(), oneLine);

        editor->setText(QStringLiteral("第一行\n第二行\n第三行"));
        QTRY_VERIFY(editor->panelHeight() > oneLine);
        const int threeLines = editor->panelHeight();
        QVERIFY(threeLines < DMMessageEditor::maxHeight);

        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QString::number(i);
        editor->setText(lines.join(u'\n'));
        QTRY_COMPARE(editor->panelHeight(), DMMessageEditor::maxHeight);
        QVERIFY(editor->editor()->verticalScrollBar()->maximum() > 0);

        editor->setText(QString());
        QTRY_COMPARE(editor->panelHeight(), oneLine);
        QCOMPARE(editor->editor()->placeholderText(), placeholder);
        QVERIFY(editor->editor()->document()->isEmpty());
        editor->setText(QStringLiteral(" "));
        QVERIFY(!editor->editor()->document()->isEmpty()); // a space hides the placeholder
    }

    // A long line wraps, and the field grows with the wrapped lines.
    void wrappedLinesGrow()
    {
        auto editor = shownEditor();
        QVERIFY(editor);
        const int oneLine = editor->panelHeight();
        editor->setText(QString(200, QChar(u'药')));
        QTRY_VERIFY(editor->panelHeight() > oneLine);
    }

    void spelling_data()
    {
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<QString>("underlined");
        QTest::newRow("the dictionary on DICPATH") << true << QStringLiteral("recieve");
        QTest::newRow("none in its folder") << false << QString();
    }

    // Misspelt Latin words get the spelling underline in the error colour, Chinese is never
    // checked, and a word only the fixture knows passes (no other dictionary was read); with no
    // dictionary to be found the editor works unchecked and says nothing.
    void spelling()
    {
        QFETCH(bool, dictionary);
        QFETCH(QString, underlined);
        QTemporaryDir empty;
        const std::shared_ptr<DMSpelling> spelling =
            dictionary ? DMSpelling::shared() : std::make_shared<DMSpelling>(QStringList{empty.path()});
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        DMMessageEditor editor(placeholder, [this] { ++m_submits; });
        editor.setSpelling(spelling);
        editor.setText(QStringLiteral("recieve 今天 receive orvane"));
        QTRY_VERIFY(spelling->isLoaded());
        QCOMPARE(spelling->hasDictionary(), dictionary);
        QStringList marked;
        const QTextBlock block = editor.editor()->document()->firstBlock();
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
                continue;
            marked << block.text().mid(range.start, range.length);
            QCOMPARE(range.format.underlineColor(), Organic::accent700);
        }
        QCOMPARE(marked.join(u','), underlined);
        editor.editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor.editor(), Qt::Key_Return);
        QCOMPARE(m_submits, 1);
        QCOMPARE(editor.text(), QStringLiteral("recieve 今天 receive orvane"));
    }

    // The insertion point is drawn in the accent colour, steady when the desktop asks for no blink.
    void caretInTheAccent()
    {
        const int flash = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        auto editor = shownEditor();
        QVERIFY(editor);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        editor->editor()->setFocus();
        editor->setText(QStringLiteral("hi"));
        editor->editor()->moveCursor(QTextCursor::End);
        const QRect caret = editor->editor()->cursorRect();
        QTRY_COMPARE(editor->editor()->viewport()->grab().toImage().pixelColor(caret.left(), caret.center().y()),
                     Organic::accent);
        QApplication::setCursorFlashTime(flash);
    }

    void autofocus()
    {
        auto editor = std::make_unique<DMMessageEditor>(placeholder, [] {});
        editor->setAutofocus(true);
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        QTRY_VERIFY(editor->editor()->hasFocus());
    }
};

ORVANE_TEST_MAIN(TestDMMessageEditor)
#include "tst_dmmessageeditor.moc"

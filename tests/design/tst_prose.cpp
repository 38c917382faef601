/*
 * Tests the prose renderer and the widget that shows its output. Text goes through Prose::render
 * into a QTextDocument, and the helpers below turn that document into strings of block spacing and
 * styled runs, so each data row can check a whole layout in one comparison. The later slots
 * exercise SelectableText with rendered documents: its height at a given width, how it reports
 * selections, how it paints them, re-rendering, and keeping its type under wheel and font changes.
 * cleanup restores OrganicFont's real availability probe after every slot, so the no-font slot's
 * probe cannot leak into later ones.
 */
#include "common/TestMain.h"
#include "common/WheelTurn.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/text/PlainDocument.h"
#include "design/text/Prose.h"
#include "design/text/SelectableText.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Body size handed to Prose::render. runsOf recognises headings as bodySize + 3 (20), and
// linkTargetAndSizes expects code at bodySize - 2 (15), so changing it moves all those
// expectations together.
constexpr qreal bodySize = 17;

// Each block as "<spacing before>:<text>", joined by "|".
QString blocksOf(const QTextDocument &document)
{
    // A document always has at least one block, so empty input still yields "0:", as the empty row
    // expects.
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << QString::number(block.blockFormat().topMargin()) + QLatin1Char(':') + block.text();
    return out.join(QLatin1Char('|'));
}

// Each styled stretch as "<marks>:<text>": H heading, B bold, I italic, C code, L link, T in the
// text colour (rather than the caller's), A in the link colour.
QString runsOf(const QTextDocument &document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Fragments are stretches of one char format, so differently styled text becomes separate
        // entries. An empty block has no fragments, which is why "  \n\n " gives three blocks but
        // only two runs.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            QString marks;
            // A heading is recognised only by its design size being 20; the comparison is fuzzy
            // because sizes are qreal.
            if (qFuzzyCompare(OrganicFont::designSize(font), bodySize + 3))
                marks += QLatin1Char('H');
            // Headings are drawn heavy, so B is left out inside a heading and a heading reads "HT"
            // rather than "HBT".
            const bool heading = marks.contains(QLatin1Char('H'));
            if (!heading && font.weight() >= QFont::Bold)
                marks += QLatin1Char('B');
            if (font.italic())
                marks += QLatin1Char('I');
            // Code is recognised by its background colour alone.
            if (format.background().color() == Organic::neutral200)
                marks += QLatin1Char('C');
            if (format.isAnchor())
                marks += QLatin1Char('L');
            // Text in the caller's own colour (neutral800 in rendered) gets neither T nor A, so
            // plain body text reads ":text".
            const QColor colour = format.foreground().color();
            if (colour == Organic::text)
                marks += QLatin1Char('T');
            else if (colour == Organic::accent700)
                marks += QLatin1Char('A');
            out << marks + QLatin1Char(':') + fragment.text();
        }
    }
    return out.join(QLatin1Char('|'));
}

// What the text is drawn in: its document's font, as "<families>/<point size>/<weight>".
QString typeOf(const SelectableText &text)
{
    // Reads the document's default font rather than the widget's, so a change to the widget's font
    // that never reaches the drawn text does not count.
    const QFont font = text.document()->defaultFont();
    return font.families().join(QLatin1Char(',')) + QLatin1Char('/') + QString::number(font.pointSizeF()) +
           QLatin1Char('/') + QString::number(font.weight());
}

std::unique_ptr<QTextDocument> title()
{
    // Single-block document in the 40-point heading face and the text colour, for tests that need
    // a large type whose size or height would visibly change.
    return plainDocument(QStringLiteral("药物代谢动力学"), OrganicFont::heading(40), Organic::text, 4);
}

// Every rendered test goes through here with neutral800 as the caller's colour, which runsOf
// leaves unmarked.
std::unique_ptr<QTextDocument> rendered(const QString &text)
{
    return Prose::render(text, bodySize, Organic::neutral800);
}

} // namespace

class TestProse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // noFontInstalled swaps in a probe; resetting it to an empty function after every slot puts
    // the real font lookup back for the rest.
    void cleanup() { OrganicFont::setAvailabilityProbe({}); }

    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("runs");
        // A heading after a paragraph gets 8 above it, and the paragraph after the heading gets 6.
        QTest::newRow("paragraph, heading, paragraph") << "Intro\n\n## Title\n\nBody"
                                                       << "0:Intro|8:Title|6:Body"
                                                       << ":Intro|HT:Title|:Body";
        // The first block never gets spacing above it, even when it is a heading.
        QTest::newRow("a first heading keeps nothing above") << "### Title\n\nBody"
                                                             << "0:Title|6:Body"
                                                             << "HT:Title|:Body";
        // Only "## " and "### " start headings; a single "#" stays ordinary text.
        QTest::newRow("# is a paragraph") << "# Title"
                                          << "0:# Title"
                                          << ":# Title";
        QTest::newRow("## without a blank is a paragraph") << "##Title"
                                                           << "0:##Title"
                                                           << ":##Title";
        // Inside a heading, inline markers are shown as written rather than styled.
        QTest::newRow("heading markup stays literal") << "## **Key**"
                                                      << "0:**Key**"
                                                      << "HT:**Key**";
        // Any run of two or more line feeds is one paragraph break, giving the next block its 6.
        QTest::newRow("three line feeds part two blocks") << "a\n\n\nb"
                                                          << "0:a|6:b"
                                                          << ":a|:b";
        // "\r\n" pairs form no paragraph break, so no block gets the 6 and the text lands as three
        // unspaced blocks.
        QTest::newRow("carriage returns part nothing") << "a\r\n\r\nb"
                                                       << "0:a|0:|0:b"
                                                       << ":a|:b";
        // "- " and an indented "  - " become "•  " (bullet and two spaces). A typed "• " stays as
        // written. Single line feeds start new blocks with no spacing.
        QTest::newRow("bullets") << "- one\n  - two\n• three\nnote"
                                 << "0:•  one|0:•  two|0:• three|0:note"
                                 << ":•  one|:•  two|:• three|:note";
        QTest::newRow("-one is a paragraph") << "-one"
                                             << "0:-one"
                                             << ":-one";
        // Whitespace-only text keeps its spaces, and the empty middle block adds no run.
        QTest::newRow("only blanks go whole to the inline renderer") << "  \n\n "
                                                                     << "0:  |0:|0: "
                                                                     << ":  |: ";
        QTest::newRow("empty") << ""
                               << "0:"
                               << "";
    }

    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QFETCH(QString, runs);
        // Both comparisons run on the same document, so blocks and runs are checked from one
        // render.
        const auto document = rendered(text);
        QCOMPARE(blocksOf(*document), blocks);
        QCOMPARE(runsOf(*document), runs);
    }

    void inlineMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        // Strong runs are in the text colour (T), emphasis and code are not, and the spaces
        // between them carry no marks.
        QTest::newRow("strong, emphasis, both, code") << "**a** *b* ***c*** `d`"
                                                      << "BT:a|: |I:b|: |BIT:c|: |C:d";
        QTest::newRow("code keeps its asterisks") << "`**x**`"
                                                  << "C:**x**";
        // A link inside strong is bold and an anchor, and takes the link colour instead of the
        // text colour.
        QTest::newRow("a link inside strong") << "**[x](https://example.org/a)**"
                                              << "BLA:x";
        // "* " followed by a space opens no emphasis and, unlike "- ", no bullet either.
        QTest::newRow("a lone star is no emphasis") << "* one"
                                                    << ":* one";
        QTest::newRow("unclosed markup is shown as written") << "**a"
                                                             << ":**a";
        // A marker that matches nothing is a character; the markup around it still counts.
        QTest::newRow("a star between digits") << "5*3 **b**"
                                               << ":5*3 |BT:b";
        QTest::newRow("an underscore that opens nothing") << "a_ **b**"
                                                          << ":a_ |BT:b";
        QTest::newRow("a backtick never closed") << "`x **b**"
                                                 << ":`x |BT:b";
        QTest::newRow("a dose and a warning") << "剂量 = 5*3 mg，**注意**"
                                              << ":剂量 = 5*3 mg，|BT:注意";
        // A single-star closer cannot close a double-star opener, so the whole line stays literal.
        QTest::newRow("what a stray closer leaves open") << "**a* b"
                                                         << ":**a* b";
        // The double closer uses two of the three opening stars, so one star is left literal in
        // front.
        QTest::newRow("one star of three left open") << "***a** c"
                                                     << ":*|BT:a|: c";
        // A closer takes the nearest opener: a stray star earlier in the paragraph stays a star.
        QTest::newRow("a stray star before emphasis") << "5*3 与 *注意*"
                                                      << ":5*3 与 |I:注意";
        QTest::newRow("a stray star before both styles") << "k*t 与 **恒定** 和 *比例*"
                                                         << ":k*t 与 |BT:恒定|: 和 |I:比例";
        // Here the opener uses two of the three closing stars, and the leftover star is literal
        // after.
        QTest::newRow("one star of three left closing") << "**a***"
                                                        << "BT:a|:*";
        // A stray marker inside a span that closed leaves the emphasis after it to pair as usual.
        QTest::newRow("a stray star inside strong") << "**k*t** 与 *比例*"
                                                    << "BT:k*t|: 与 |I:比例";
        QTest::newRow("a stray double star inside emphasis") << "*k**t* 与 **比例** 和 *常数*"
                                                             << "I:k**t|: 与 |BT:比例|: 和 |I:常数";
        // A link ends at its label's bracket, whatever the label holds.
        QTest::newRow("an escaped bracket in a link label") << "[a\\]b](https://x) 其余 **b**"
                                                            << "LA:a]b|: 其余 |BT:b";
        // The backtick inside the label opens no code span, so the backtick after the link is
        // plain text.
        QTest::newRow("a code span running past the label") << "[a `b](https://x)` 其余 **b**"
                                                            << "LA:a `b|:` 其余 |BT:b";
        // The run a label turned down is still there for a span opened after the label.
        QTest::newRow("a run turned down by a label closes a later span") << "[a `b](https://x) \\`` c ` 其余"
                                                                          << "LA:a `b|: `|C:c|: 其余";
    }

    void inlineMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        // Only the run string is compared here; block spacing is covered by blocks.
        QCOMPARE(runsOf(*rendered(text)), runs);
    }

    void linkTargetAndSizes()
    {
        const auto document = rendered(QStringLiteral("see [notes](https://example.org/n) and `c`"));
        QTextBlock block = document->begin();
        QStringList targets;
        qreal codeSize = 0;
        // Walks the fragments of the single block, collecting every link target and the size of
        // the code run.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                targets << format.anchorHref();
            if (format.background().color() == Organic::neutral200)
                codeSize = OrganicFont::designSize(format.font());
        }
        QCOMPARE(targets, QStringList{QStringLiteral("https://example.org/n")});
        // Code is drawn two sizes below the body: 15 for a body of 17.
        QCOMPARE(codeSize, bodySize - 2);
        // Line height and bottom margin are compared with the constants Prose itself exposes.
        QCOMPARE(block.blockFormat().lineHeight(), qreal(Prose::proseLineHeight));
        QCOMPARE(block.blockFormat().bottomMargin(), Prose::proseSpacingAfter);
    }

    // The review's answers are inserted run by run: a link there looks as it does in a lesson.
    void insertedLinksAreStyled()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        // The base format plays the caller's part: an unstyled run takes its colour and font, so
        // it shows no marks.
        QTextCharFormat base;
        base.setFont(OrganicFont::fixedBody(bodySize, QFont::Normal));
        base.setForeground(Organic::neutral800);
        // parseInline turns the string into inline runs, and insertInline writes them at the
        // cursor on top of base.
        Prose::insertInline(cursor, Prose::parseInline(QStringLiteral("见 [讲义](https://example.org/n)")), base);
        QCOMPARE(runsOf(document), QStringLiteral(":见 |LA:讲义"));
        // The first fragment is "见 "; one step forward reaches the link fragment.
        QTextBlock::iterator last = document.begin().begin();
        ++last;
        QCOMPARE(last.fragment().charFormat().anchorHref(), QStringLiteral("https://example.org/n"));
        // runsOf does not look at underline, so it is checked here directly.
        QVERIFY(last.fragment().charFormat().fontUnderline());
    }

    // With none of the lesson faces installed: headings in the black system face, bold in the
    // system bold.
    void noFontInstalled()
    {
        // A probe that answers false for every family makes OrganicFont treat every lesson face as
        // absent; cleanup restores it.
        OrganicFont::setAvailabilityProbe([](const QString &) { return false; });
        const auto document = rendered(QStringLiteral("## Title\n\n**b** c"));
        const QTextBlock heading = document->begin();
        // The heading is the first block. The bold "b" is the first fragment of the next block.
        const QFont headingFont = heading.begin().fragment().charFormat().font();
        QCOMPARE(headingFont.weight(), QFont::Black);
        QVERIFY(!headingFont.families().contains(QStringLiteral("Caprasimo")));
        const QFont bold = heading.next().begin().fragment().charFormat().font();
        QCOMPARE(bold.weight(), QFont::Bold);
        QVERIFY(!bold.families().contains(QStringLiteral("Figtree")));
    }

    // The view is as tall as its text at the width it is given.
    void heightFollowsWidth()
    {
        QString long_;
        // Thirty copies are enough text to wrap into more lines at 200 than at 600.
        for (int i = 0; i < 30; ++i)
            long_ += QStringLiteral("半衰期是血药浓度下降一半所需的时间。");
        SelectableText text(*rendered(long_));
        // The height of 10 is deliberately too small; the widget replaces it with the height its
        // text needs at this width.
        text.resize(600, 10);
        text.show();
        const int wide = text.height();
        // The old height is passed along; the widget recomputes it for the new width.
        text.resize(200, wide);
        const int narrow = text.height();
        QVERIFY(narrow > wide);
        // The height it takes matches heightForWidth, so layouts that ask get the same answer.
        QCOMPARE(narrow, text.heightForWidth(200));
    }

    // A selection across paragraphs is reported joined by "\n" (never U+2029), untrimmed; a
    // caret reports "".
    void reportsSelections()
    {
        QStringList reports;
        SelectableText text(*rendered(QStringLiteral(" 第一段 \n\n第二段")),
                            [&](const QString &selected) { reports << selected; });
        text.resize(400, 10);
        QTextCursor cursor(text.document());
        // Moves from position 0 to End while keeping the anchor, selecting the whole document.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        text.setTextCursor(cursor);
        QCOMPARE(reports.last(), QStringLiteral("第一段\n第二段"));
        // setPosition without KeepAnchor collapses the selection to a caret.
        cursor.setPosition(2);
        text.setTextCursor(cursor);
        QCOMPARE(reports.last(), QString());
    }

    // A selection tints what is behind the text; the text keeps its own colour.
    void selectedTextKeepsItsColour()
    {
        QTextDocument document;
        QTextCursor writer(&document);
        QTextCharFormat red;
        // A large bold face makes the glyphs cover enough pixels to count reliably.
        red.setFont(OrganicFont::fixedBody(40, QFont::Bold));
        red.setForeground(QColor(255, 0, 0));
        writer.insertText(QStringLiteral("红字红字"), red);
        SelectableText text(document);
        text.resize(400, 10);
        text.show();
        QTextCursor all(text.document());
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        text.setTextCursor(all);
        QVERIFY(text.textCursor().hasSelection());

        // Strongly red pixels are the text; pixels exactly accent200 are the selection tint.
        const QImage shown = text.grab().toImage();
        int redPixels = 0;
        int tinted = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                redPixels += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
                tinted += pixel == Organic::accent200;
            }
        }
        // Both counts must pass: the tint is drawn behind the text while the glyphs stay red.
        QVERIFY2(redPixels > 50, qPrintable(QString::number(redPixels)));
        QVERIFY2(tinted > 50, qPrintable(QString::number(tinted)));
    }

    // An equal re-render keeps the selection; a changed text replaces it and its height.
    void equalRerenderKeepsSelection()
    {
        SelectableText text(*rendered(QStringLiteral("一级消除动力学")));
        text.resize(300, 10);
        text.show();
        QTextCursor cursor(text.document());
        cursor.setPosition(1);
        // Selects positions 1 to 4, which is three characters.
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        text.setTextCursor(cursor);
        const QString selected = text.selectedPlainText();
        QCOMPARE(selected, QStringLiteral("级消除"));

        // Re-rendering with identical text must leave the existing selection in place.
        text.setRendered(*rendered(QStringLiteral("一级消除动力学")));
        QCOMPARE(text.selectedPlainText(), selected);

        const int before = text.height();
        QString longer;
        for (int i = 0; i < 20; ++i)
            longer += QStringLiteral("一级消除动力学");
        // Twenty copies wrap into more lines at 300, so the new document also has to bring a new
        // height.
        text.setRendered(*rendered(longer));
        QCOMPARE(text.toPlainText(), longer);
        QVERIFY(text.height() > before);
    }

    // Ctrl and the wheel over a title leave its type and height as they were; the wheel, with Ctrl
    // or without, goes on to the page's scroll area.
    void wheelLeavesTheType_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("ctrl");
        // 120 is one standard wheel notch in Qt's eighths of a degree; the sign sets the
        // direction.
        QTest::newRow("Ctrl, wheel down") << -120 << true;
        QTest::newRow("Ctrl, wheel up") << 120 << true;
        QTest::newRow("wheel alone") << -120 << false;
    }

    void wheelLeavesTheType()
    {
        QFETCH(int, delta);
        QFETCH(bool, ctrl);
        // Spacing of 800 above and below the title lets the page scroll in both directions from
        // the middle.
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addSpacing(800);
        auto *text = new SelectableText(*title());
        layout->addWidget(text);
        layout->addSpacing(800);
        page.setWidget(column);
        page.resize(500, 400);
        page.show();
        QScrollBar *scroll = page.verticalScrollBar();
        // Starting midway means a wheel turn either way must change the scroll value.
        scroll->setValue(scroll->maximum() / 2);
        const int scrolled = scroll->value();
        const QString type = typeOf(*text);
        const int height = text->height();
        // Confirms the title really carries the 40-point heading size before the wheel is turned.
        QCOMPARE(text->document()->defaultFont().pointSizeF(), OrganicFont::heading(40).pointSizeF());

        // turnWheel's result is compared with the page's viewport, so the event has to end up with
        // the page rather than the text.
        QWidget *taker =
            turnWheel(text->viewport(), QPoint(20, 10), delta, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(typeOf(*text), type);
        QCOMPARE(text->height(), height);
        QCOMPARE(taker, page.viewport());
        QVERIFY(scroll->value() != scrolled);
    }

    // A new font on the widget (its own, a parent's or the application's) leaves the text in the
    // type it was rendered in.
    void newFontLeavesTheType()
    {
        SelectableText text(*title());
        text.resize(500, 10);
        text.show();
        const QString type = typeOf(text);
        const int height = text.height();
        // A small light serif on the widget itself must not reach the rendered document's font or
        // change its height.
        text.setFont(QFont(QStringLiteral("Serif"), 9, QFont::Light));
        QCOMPARE(typeOf(text), type);
        QCOMPARE(text.height(), height);
    }
};

ORVANE_TEST_MAIN(TestProse)
#include "tst_prose.moc"

/*
 * Checks the review answer's markup at two levels and the widget that shows it.
 * ReviewMarkdown::blocks splits text into heading, paragraph and quote blocks, and
 * ReviewMarkdown::inlineRuns splits one block's text into runs flagged strong, emphasis or code.
 * ReviewAnswerText is expected to give one selectable text per block with those styles applied.
 * Each data slot names columns that its comparing slot fetches. The toString specializations let
 * QCOMPARE print both vector types when they differ.
 */
#include "common/TestMain.h"
#include "design/text/Prose.h"
#include "features/review/ReviewAnswerText.h"
#include "features/review/ReviewMarkdown.h"

#include <QTest>

using Block = ReviewMarkdown::Block;
using Blocks = std::vector<Block>;
using Run = Prose::InlineRun;
using Runs = std::vector<Run>;

namespace {

// Block builders take a UTF-8 literal, so each expected block is written in one call.
Block heading(const char *text)
{
    return {Block::Kind::Heading, QString::fromUtf8(text)};
}
Block paragraph(const char *text)
{
    return {Block::Kind::Paragraph, QString::fromUtf8(text)};
}
Block quote(const char *text)
{
    return {Block::Kind::Quote, QString::fromUtf8(text)};
}

// Each run builder sets exactly one style flag, and plain sets none, so a row names its style by
// the builder it calls; runs with two styles are written out in braces.
Run plain(const char *text)
{
    return {QString::fromUtf8(text)};
}
Run strong(const char *text)
{
    return {QString::fromUtf8(text), true, false, false};
}
Run emphasis(const char *text)
{
    return {QString::fromUtf8(text), false, true, false};
}
Run code(const char *text)
{
    return {QString::fromUtf8(text), false, false, true};
}

} // namespace

namespace QTest {
// Prints each block as [kind:text] using the enum's integer value; qstrdup is needed because QTest
// frees the returned string with delete[].
template<> char *toString(const Blocks &blocks)
{
    QByteArray out;
    for (const Block &b : blocks)
        out += "[" + QByteArray::number(int(b.kind)) + ":" + b.text.toUtf8() + "]";
    return qstrdup(out.constData());
}
// Prints the set flags as the letters S, E and C before the text, so strong("恒定") prints as
// [S:恒定].
template<> char *toString(const Runs &runs)
{
    QByteArray out;
    for (const Run &r : runs)
        out += "[" + QByteArray(r.strong ? "S" : "") + (r.emphasis ? "E" : "") + (r.code ? "C" : "") + ":" +
               r.text.toUtf8() + "]";
    return qstrdup(out.constData());
}
} // namespace QTest

class TestReviewMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Blocks>("blocks");
        // CRLF and LF input must give the same blocks, and a single line break stays inside its
        // paragraph as one "\n".
        QTest::newRow("two paragraphs, CRLF")
            << "第一段\r\n第二行\r\n\r\n第二段" << Blocks{paragraph("第一段\n第二行"), paragraph("第二段")};
        QTest::newRow("two paragraphs, LF")
            << "第一段\n第二行\n\n第二段" << Blocks{paragraph("第一段\n第二行"), paragraph("第二段")};
        // Any number of blank lines splits once, with no empty paragraph between a and b.
        QTest::newRow("many blank lines") << "a\n\n\n\n\nb" << Blocks{paragraph("a"), paragraph("b")};
        // Only two line feeds in a row split; a line of blanks stays inside its paragraph.
        QTest::newRow("line of blanks") << "b\n \n\t\nc" << Blocks{paragraph("b\n\n\nc")};
        QTest::newRow("## Title") << "## Title" << Blocks{heading("Title")};
        // No space is needed after the hashes, and the number of hashes does not show in the
        // block.
        QTest::newRow("#Title") << "#Title" << Blocks{heading("Title")};
        // The heading takes in the lines after it up to the next blank line.
        QTest::newRow("heading keeps its second line") << "# A\nb" << Blocks{heading("A\nb")};
        // Quote markers of any depth are stripped, and the lines merge into one quote.
        QTest::newRow("nested quote") << "> a\n>> b" << Blocks{quote("a\nb")};
        QTest::newRow("empty quote lines dropped") << "> a\n>\n> b" << Blocks{quote("a\nb")};
        // A block is a quote only if every line starts with ">"; otherwise the markers stay as
        // text.
        QTest::newRow("a line without > is no quote") << "> a\nb" << Blocks{paragraph("> a\nb")};
        // Inside a heading block a ">" line is plain text, not a quote.
        QTest::newRow("not a quote, but a heading") << "# t\n> a" << Blocks{heading("t\n> a")};
        // A "-" or "*" marker becomes a bullet and two spaces.
        QTest::newRow("list markers") << "- one\n* two" << Blocks{paragraph("•  one\n•  two")};
        // A hyphen is only a marker when a space follows it, and blanks around the line are
        // trimmed.
        QTest::newRow("hyphen before a word") << "-one\n  - two  " << Blocks{paragraph("-one\n•  two")};
        QTest::newRow("mixed") << "## 半衰期\n\n一级动力学：\n- 恒定\n\n> 注意"
                               << Blocks{heading("半衰期"), paragraph("一级动力学：\n•  恒定"), quote("注意")};
        // Empty and all-blank input both give no blocks at all.
        QTest::newRow("empty") << "" << Blocks{};
        QTest::newRow("blank") << " \r\n\t\n " << Blocks{};
    }

    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(Blocks, blocks);
        QCOMPARE(ReviewMarkdown::blocks(text), blocks);
    }

    void inlineRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("plain") << "半衰期 t1/2" << Runs{plain("半衰期 t1/2")};
        QTest::newRow("strong and emphasis")
            << "**恒定** 与 *比例*" << Runs{strong("恒定"), plain(" 与 "), emphasis("比例")};
        // Underscores mark strong and emphasis the same way stars do.
        QTest::newRow("underscores") << "__a__ _b_" << Runs{strong("a"), plain(" "), emphasis("b")};
        QTest::newRow("both") << "***全***" << Runs{{QStringLiteral("全"), true, true, false}};
        // Markers inside backticks are kept as literal text.
        QTest::newRow("code keeps markers") << "`k_el * t` 时" << Runs{code("k_el * t"), plain(" 时")};
        // Double backtick delimiters let a single backtick sit inside the code.
        QTest::newRow("double backticks") << "``a`b``" << Runs{code("a`b")};
        QTest::newRow("line breaks kept") << "*a*\n  b" << Runs{emphasis("a"), plain("\n  b")};
        // Underscores inside a word open no emphasis.
        QTest::newRow("word underscore") << "knowledge_point_id" << Runs{plain("knowledge_point_id")};
        // A star with blanks on both sides is literal.
        QTest::newRow("lone star between blanks") << "3 * 4" << Runs{plain("3 * 4")};
        // A backslash escape keeps the star and drops the backslash.
        QTest::newRow("escape") << "\\*不是强调\\*" << Runs{plain("*不是强调*")};
        // The inner strong run also carries the emphasis around it.
        QTest::newRow("nested") << "*a **b** c*"
                                << Runs{emphasis("a "), {QStringLiteral("b"), true, true, false}, emphasis(" c")};
        // Unreadable markup: the text exactly as written, without any style.
        QTest::newRow("unclosed star") << "CL = 0.693*Vd/t" << Runs{plain("CL = 0.693*Vd/t")};
        QTest::newRow("unclosed strong") << "**恒定" << Runs{plain("**恒定")};
        QTest::newRow("unclosed code") << "`k_el" << Runs{plain("`k_el")};
        // A star that closes only part of "**" leaves the whole text unstyled.
        QTest::newRow("mismatched") << "**a*" << Runs{plain("**a*")};
    }

    void inlineRuns()
    {
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        QCOMPARE(ReviewMarkdown::inlineRuns(text), runs);
    }

    // The view shows the blocks' text, styled, one selectable text per block; nothing takes focus.
    void answerTextShowsStyledBlocks()
    {
        ReviewAnswerText view(QStringLiteral("## 要点\n\n**恒定** 的比例\n- 一\n\n> 提示"), 16.5);
        view.resize(500, 400);
        // Three blocks give three texts, and the plain text has the markers removed.
        QCOMPARE(view.texts().size(), std::size_t(3));
        QCOMPARE(view.texts()[0]->toPlainText(), QStringLiteral("要点"));
        QCOMPARE(view.texts()[1]->toPlainText(), QStringLiteral("恒定 的比例\n•  一"));
        QCOMPARE(view.texts()[2]->toPlainText(), QStringLiteral("提示"));
        QTextCursor cursor(view.texts()[1]->document());
        // A cursor reports the format of the character before it: position 1 reads 恒, inside the
        // strong run, and position 5 reads 比, in the plain run.
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        cursor.setPosition(5);
        QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
        for (ReviewProseText *text : view.texts()) {
            QCOMPARE(text->focusPolicy(), Qt::NoFocus);
            QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
            // A positive height for width 500 shows that each text lays out at that width.
            QVERIFY(text->heightForWidth(500) > 0);
        }
        // Markup it cannot read is shown as written, never as rich text.
        ReviewAnswerText unreadable(QStringLiteral("<b>x</b> 0.693*Vd"), 16.5);
        // HTML tags are shown literally, never parsed as rich text.
        QCOMPARE(unreadable.texts()[0]->toPlainText(), QStringLiteral("<b>x</b> 0.693*Vd"));
    }
};

ORVANE_TEST_MAIN(TestReviewMarkdown)
#include "tst_reviewmarkdown.moc"

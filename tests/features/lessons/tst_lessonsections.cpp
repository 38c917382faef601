/*
 * Checks how a lesson section is laid out as a page figure above, the main text, blocks with their
 * figures and a trailing figure; how LessonSectionList adds headings, source pages, notebook
 * buttons and folded cards; and what LessonSections::sectionText yields as notebook text. Fixtures
 * splice a section array into a fixed lesson with three assets, so a figure's page number tells
 * which asset index was chosen. figureName and textOf flatten widgets into short strings, letting
 * each data row state the expected layout in four plain columns.
 */
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "design/CollapsedSection.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/media/Figure.h"
#include "design/text/SelectableText.h"
#include "features/lessons/LessonSectionList.h"
#include "features/lessons/LessonSections.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

// Three figures, told apart by their pages 10, 11 and 12.
Lesson lessonWith(const QByteArray &sections)
{
    // Asset indices 0, 1 and 2 carry pages 10, 11 and 12: image_index 2 shows p12, while 3 or -1
    // finds no asset.
    const QByteArray text = "{'id':'l','course_id':'c','title':'t','content':{'sections':" + sections +
                            ",'assets':[{'object_key':'a','page':10,'url':'https://storage.test/a.png'},"
                            "{'object_key':'b','page':11,'url':'https://storage.test/b.png'},"
                            "{'object_key':'c','page':12,'url':'https://storage.test/c.png'}]}}";
    return *tryDecode<Lesson>(text.constData());
}

LessonContent::Section sectionOf(const char *json)
{
    return *tryDecode<LessonContent::Section>(json);
}

FigureSource figures()
{
    FigureSource source;
    // The link comes back as a URL unchanged and a missing link gives nothing, so every asset with
    // a url yields a figure.
    source.check = [](const std::optional<QString> &link) -> std::optional<QUrl> {
        return link ? std::optional<QUrl>(QUrl(*link)) : std::nullopt;
    };
    return source;
}

// "p<page>" for a figure, with "c" when it is a compact reference; "-" for none.
QString figureName(const Figure *figure)
{
    if (!figure)
        return QStringLiteral("-");
    const QString caption = figure->caption(); // "Moodle 课件 · 第 <page> 页原图"
    // Takes the text after the first 第 up to the next space: for page 12 that is 12, giving p12.
    const QString page = caption.section(QStringLiteral("第 "), 1).section(u' ', 0, 0);
    return u'p' + page + (figure->isCompact() ? QStringLiteral("c") : QString());
}

QString textOf(const SelectableText *text)
{
    // A missing text widget reads as -, the marker the data rows use for none.
    return text ? text->toPlainText() : QStringLiteral("-");
}

} // namespace

class TestLessonSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts_data()
    {
        // Columns: the figure above the text, the main text, each block as text and figure joined
        // by |, and the figure below.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("above");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("below");

        // original_page puts the indexed figure above the body and nothing below.
        QTest::newRow("original page, index 2 of 3")
            << jq("{'layout':'original_page','image_index':2,'body':'B'}") << "p12"
            << "B"
            << ""
            << "-";
        QTest::newRow("original page, index 3") << jq("{'layout':'original_page','image_index':3,'body':'B'}") << "-"
                                                << "B"
                                                << ""
                                                << "-";
        QTest::newRow("original page, index -1") << jq("{'layout':'original_page','image_index':-1,'body':'B'}") << "-"
                                                 << "B"
                                                 << ""
                                                 << "-";
        // Without a layout the figure trails the body instead.
        QTest::newRow("no layout, index 0") << jq("{'image_index':0,'body':'B'}") << "-"
                                            << "B"
                                            << ""
                                            << "p10";
        // A knowledge unit shows its blocks in place of the body, and the section's own
        // image_index figure trails them.
        QTest::newRow("knowledge unit: blocks, then its figure")
            << jq("{'layout':'knowledge_unit','image_index':0,'body':'B','blocks':[{'body':'A'}]}") << "-"
            << "-"
            << "A"
            << "p10";
        // Empty blocks fall back to the body as though no blocks were given.
        QTest::newRow("knowledge unit, empty blocks") << jq("{'layout':'knowledge_unit','body':'B','blocks':[]}") << "-"
                                                      << "B"
                                                      << ""
                                                      << "-";
        // Layout names are case sensitive: Knowledge_Unit behaves like the no-layout case, body
        // with the figure below.
        QTest::newRow("Knowledge_Unit is another layout")
            << jq("{'layout':'Knowledge_Unit','image_index':1,'body':'B','blocks':[{'body':'A'}]}") << "-"
            << "B"
            << ""
            << "p11";
        // An empty body still counts as present, so the explanation is not used and no text shows.
        QTest::newRow("an empty body hides the explanation") << jq("{'body':'','explanation':'E'}") << "-"
                                                             << "-"
                                                             << ""
                                                             << "-";
        QTest::newRow("no body: the explanation") << jq("{'explanation':'E'}") << "-"
                                                  << "E"
                                                  << ""
                                                  << "-";
        // page_reference_index makes a block's figure compact: beside image_index 1 it shows p11c,
        // alone with 0 it shows p10c; image_index 0 alone gives a full p10, and index 7 finds no
        // asset, while the empty body shows no text.
        QTest::newRow("block figures")
            << jq("{'layout':'knowledge_unit','blocks':[{'body':'A','image_index':1,'page_reference_index':4},"
                  "{'page_reference_index':0},{'image_index':0},{'body':'','image_index':7}]}")
            << "-"
            << "-"
            << "A p11c|- p10c|- p10|- -"
            << "-";
    }
    void layouts()
    {
        QFETCH(QByteArray, section);
        // The section is wrapped in an array because the fixture expects the sections list.
        const Lesson lesson = lessonWith("[" + section + "]");
        LessonSectionView view(lesson.content->sections->front(), lesson, figures(), {});
        QTEST(figureName(view.pageFigure()), "above");
        QTEST(textOf(view.text()), "text");
        QStringList blocks;
        for (const LessonSectionView::Block &block : view.blocks())
            blocks << (block.text ? textOf(block.text) : QStringLiteral("-")) + u' ' + figureName(block.figure);
        // A lone block without a figure drops its trailing " -", so the knowledge-unit row can
        // expect plain A.
        if (blocks.size() == 1 && blocks.front().endsWith(QStringLiteral(" -")))
            blocks.front().chop(2);
        QTEST(blocks.join(u'|'), "blocks");
        QTEST(figureName(view.trailingFigure()), "below");
    }

    // The heading and the last row: the notebook button sends the section's text as the
    // fallback; the source pages only when there are some.
    void headingAndNotebookRow()
    {
        // The first section's figure-only block adds nothing to its text; the second has an empty
        // heading and empty source pages.
        const Lesson lesson = lessonWith(jq("[{'heading':'半衰期','layout':'knowledge_unit','source_pages':'12-13',"
                                            "'blocks':[{'body':'A'},{'image_index':0},{'body':'B'}]},"
                                            "{'heading':'','body':'C','source_pages':''}]"));
        QStringList sent;
        // Only the second handler is set, receiving each section's fallback text when its notebook
        // button is clicked.
        LessonSectionList list(lesson, figures(), {{}, [&](const QString &fallback) { sent << fallback; }});
        LessonSectionView *first = list.sections().at(0);
        LessonSectionView *second = list.sections().at(1);
        QCOMPARE(first->heading()->toPlainText(), QStringLiteral("半衰期"));
        // An empty heading gives no heading widget, just as empty source pages give no label.
        QVERIFY(!second->heading());
        QCOMPARE(first->sourcePages()->text(), QStringLiteral("来源页：12-13"));
        QVERIFY(!second->sourcePages());
        QCOMPARE(first->notebookButton()->title(), QStringLiteral("＋ 加入科目笔记"));
        first->notebookButton()->click();
        second->notebookButton()->click();
        QCOMPARE(sent, (QStringList{QStringLiteral("A\n\nB"), QStringLiteral("C")}));
    }

    void sectionText_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("text");
        // Knowledge units join block bodies with blank lines and ignore the section body; a block
        // with no body key is skipped.
        QTest::newRow("blocks A, none, B") << jq("{'layout':'knowledge_unit','body':'X','blocks':[{'body':'A'},{},"
                                                 "{'body':'B'}]}")
                                           << "A\n\nB";
        // An empty body is kept, adding an empty entry between two separators: A, blank line,
        // empty, blank line, B.
        QTest::newRow("an empty block body still counts")
            << jq("{'layout':'knowledge_unit','blocks':[{'body':'A'},{'body':''},{'body':'B'}]}") << "A\n\n\n\nB";
        // With no block body the text is empty; the section body is not used as a fallback.
        QTest::newRow("no block has a body") << jq("{'layout':'knowledge_unit','body':'X','blocks':[{}]}") << "";
        // Other layouts take the body and ignore blocks.
        QTest::newRow("other layouts: body")
            << jq("{'layout':'original_page','body':'X','blocks':[{'body':'A'}]}") << "X";
        QTest::newRow("explanation") << jq("{'explanation':'E'}") << "E";
        QTest::newRow("nothing") << jq("{}") << "";
    }
    void sectionText()
    {
        QFETCH(QByteArray, section);
        QTEST(LessonSections::sectionText(sectionOf(section.constData())), "text");
    }

    // Folded sections: titled from their heading, closed at first, without the heading inside;
    // a click opens them. An open section keeps its heading.
    void foldedSections()
    {
        const Lesson lesson = lessonWith(jq("[{'heading':'附录','body':'A','collapsed':true},"
                                            "{'body':'B','collapsed':true},{'heading':'','body':'C','collapsed':true},"
                                            "{'heading':'正文','body':'D','collapsed':false}]"));
        LessonSectionList list(lesson, figures(), {});
        list.show();
        // A folded title puts the heading before a fixed suffix; no heading key gives a fixed
        // placeholder, while an empty heading leaves just the separator.
        QCOMPARE(list.card(0)->title(), QStringLiteral("附录 · 原课件，点击展开"));
        QCOMPARE(list.card(1)->title(), QStringLiteral("非教学页 · 原课件，点击展开"));
        QCOMPARE(list.card(2)->title(), QStringLiteral(" · 原课件，点击展开"));
        // Only collapsed sections get a card, so the open fourth has none.
        QVERIFY(!list.card(3));
        QCOMPARE(list.sections().at(3)->heading()->toPlainText(), QStringLiteral("正文"));
        // A folded section drops its heading because the card title already shows it.
        QVERIFY(!list.sections().at(0)->heading());

        CollapsedSection *card = list.card(0);
        QVERIFY(!card->isOpen());
        QVERIFY(!list.sections().at(0)->isVisible());
        // The background shows the state: neutral200 closed, neutral100 open.
        QCOMPARE(card->background(), Organic::neutral200);
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(card->isOpen());
        QVERIFY(list.sections().at(0)->isVisible());
        QCOMPARE(card->background(), Organic::neutral100);
        // A second click closes the card again, hiding its section.
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(!list.sections().at(0)->isVisible());
        // Opening one card leaves the others closed.
        QVERIFY(!list.card(1)->isOpen());
    }
};

ORVANE_TEST_MAIN(TestLessonSections)
#include "tst_lessonsections.moc"

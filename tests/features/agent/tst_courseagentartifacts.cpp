/*
 * Tests the live artifact list, its cards and the lesson draft preview, built from hand-made
 * AgentArtifact values, plus one conversation pane against the local study service. A figure
 * source that loads nothing lets the tests look only at which asset each figure was given, read
 * back from the page number in its caption. describe turns a draft section's widgets into short
 * strings such as "title:…", "text:…", "figure:N" or "compact:N", which the data tables compare in
 * order. Several tests render twice and use QPointer to tell which widgets were kept, moved,
 * rebuilt or deleted.
 */
#include "app/MediaLinks.h"
#include "app/ShellStore.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "design/CollapsedSection.h"
#include "design/SpacedText.h"
#include "design/Tag.h"
#include "design/media/Figure.h"
#include "design/text/SelectableText.h"
#include "features/agent/CourseAgentArtifactCard.h"
#include "features/agent/CourseAgentArtifacts.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentDraftPreview.h"
#include "features/agent/CourseAgentStore.h"
#include "model/JsonCoding.h"
#include "network/Session.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Asset i of a fixture draft shows page firstPage + i, so a figure's caption tells which asset it got.
constexpr int firstPage = 10;

// Every artifact's title is a fixed prefix plus its id, and its state defaults to "ready"; the
// JSON content is decoded into the model's value type.
AgentArtifact artifact(const QString &id, const QString &type, const Json &content,
                       const QString &state = QStringLiteral("ready"))
{
    AgentArtifact made;
    made.id = id;
    made.artifactType = type;
    made.title = QStringLiteral("产物 ") + id;
    made.state = state;
    made.content = coding::ValueCoder<JSONValue>::decode(content);
    return made;
}

// Asset i has page firstPage + i, so page 10 is asset 0 and page 11 is asset 1; the URLs point at
// an invalid host.
Json assets(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"object_key", "lessons/draft/figure-" + std::to_string(i) + ".png"},
                            {"mime_type", "image/png"},
                            {"page", firstPage + i},
                            {"url", "https://storage.invalid/figure-" + std::to_string(i) + ".png"}});
    return list;
}

// A lesson draft artifact holding `sections` and `assetCount` figures.
AgentArtifact draft(const Json &sections, int assetCount = 0, const QString &id = QStringLiteral("draft"))
{
    // The lesson sits under "content", beside an empty knowledge point list.
    const Json lesson{{"sections", sections}, {"assets", assets(assetCount)}};
    return artifact(id, QStringLiteral("lesson_draft"), Json{{"content", lesson}, {"knowledge_points", Json::array()}});
}

// What one item of a draft section shows, in a form a table can name.
QString describe(QWidget *item)
{
    // Worked case: a caption with page 11 gives asset 11 - 10 = 1; a caption with no page number
    // gives -1.
    if (auto *figure = qobject_cast<Figure *>(item)) {
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("第 (\\d+) 页")).match(figure->caption());
        const int asset = page.hasMatch() ? page.captured(1).toInt() - firstPage : -1;
        return (figure->isCompact() ? QStringLiteral("compact:") : QStringLiteral("figure:")) + QString::number(asset);
    }
    // Figure is tested first, so a Figure is never described as text or title.
    if (auto *text = qobject_cast<SelectableText *>(item))
        return QStringLiteral("text:") + text->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(item))
        return QStringLiteral("title:") + label->text();
    return QStringLiteral("?");
}

QStringList describe(const CourseAgentDraftSection *section)
{
    QStringList items;
    // Items come out in the section's order, top to bottom.
    for (QWidget *item : section->items())
        items << describe(item);
    return items;
}

// Figures that never load: the tests look at which asset each figure got, not at pictures.
FigureSource noPictures()
{
    // A default-built source, handed to every section and card that is not testing the media gate.
    return FigureSource{};
}

} // namespace

class TestCourseAgentArtifacts : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing at all for an empty list, the heading with the count as soon as there is an
    // artifact, and nothing again when the list empties.
    void headingFollowsTheList()
    {
        // An empty list hides the section and builds no heading or cards.
        CourseAgentArtifacts section(noPictures());
        section.render({});
        QVERIFY(section.isHidden());
        QVERIFY(!section.headingRow());
        QVERIFY(section.cards().empty());

        section.render({artifact(QStringLiteral("a"), QStringLiteral("knowledge_outline"), Json::object())});
        QVERIFY(!section.isHidden());
        QVERIFY(section.headingRow());
        // The heading row holds two labels: the title and the count.
        const QList<QLabel *> labels = section.headingRow()->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("实时产物"));
        QCOMPARE(section.countLabel()->text(), QStringLiteral("1"));

        section.render({artifact(QStringLiteral("a"), QStringLiteral("knowledge_outline"), Json::object()),
                        artifact(QStringLiteral("b"), QStringLiteral("visual_audit"), Json::object())});
        QCOMPARE(section.countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(section.cards().size(), std::size_t(2));

        section.render({});
        QVERIFY(section.isHidden());
        QVERIFY(!section.headingRow());
        QVERIFY(section.cards().empty());
    }

    // Each type's symbol and body; the state in a sage tag exactly as the service sent it.
    void cardByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("body");

        // The state column is shown verbatim in the tag, including a translated word, an empty
        // string and text that looks like markup.
        QTest::newRow("visual audit") << "visual_audit"
                                      << "ready"
                                      << "photo.badge.checkmark"
                                      << "audit";
        QTest::newRow("outline") << "knowledge_outline"
                                 << "awaiting_review"
                                 << "list.bullet.indent"
                                 << "units";
        QTest::newRow("draft") << "lesson_draft"
                               << "已就绪"
                               << "doc.text.magnifyingglass"
                               << "draft";
        // An unknown type gets the draft's symbol but no body part.
        QTest::newRow("unknown type") << "quiz_bank"
                                      << ""
                                      << "doc.text.magnifyingglass"
                                      << "none";
        QTest::newRow("state with markup") << "quiz_bank"
                                           << "<b>done</b>"
                                           << "doc.text.magnifyingglass"
                                           << "none";
    }
    void cardByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, state);
        QFETCH(QString, symbol);
        QFETCH(QString, body);

        // This content has units, a policy and a draft with no sections, so every type finds what
        // its own body reads and the body column decides which part appears.
        const Json content{{"units", Json::array({"甲"})},
                           {"policy", "original-pages-v4"},
                           {"content", Json{{"sections", Json::array()}}}};
        CourseAgentArtifactCard card(artifact(QStringLiteral("a"), type, content, state), noPictures());
        QCOMPARE(card.symbolName(), symbol);
        QCOMPARE(card.titleLabel()->text(), QStringLiteral("产物 a"));
        // Plain text, so a title is never read as markup.
        QCOMPARE(card.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card.stateTag()->text(), state);
        QCOMPARE(card.stateTag()->tone(), Tag::Tone::Sage);
        QVERIFY(!card.stateTag()->isKicker());
        QVERIFY(card.summaryLabel());

        // Each of the three optional parts exists only for its own type; the unknown type has
        // none.
        QCOMPARE(card.auditNoteLabel() != nullptr, body == QStringLiteral("audit"));
        QCOMPARE(!card.units().empty(), body == QStringLiteral("units"));
        QCOMPARE(card.draftPreview() != nullptr, body == QStringLiteral("draft"));
        if (card.auditNoteLabel())
            QCOMPARE(card.auditNoteLabel()->text(), QStringLiteral("完整保留原页；AI 审核知识点、讲解与 Quiz"));
    }

    // The summary line is there even when the summary says nothing of substance.
    void summaryLine()
    {
        // Three units give a count of 3 in the summary line; AI review off does not change it.
        CourseAgentArtifactCard outline(artifact(QStringLiteral("o"), QStringLiteral("knowledge_outline"),
                                                 Json{{"units", Json::array({1, 2, 3})}, {"ai_review_enabled", false}}),
                                        noPictures());
        QCOMPARE(outline.summaryLabel()->text(), QStringLiteral("3 个学习单元 · 大纲已保存"));
        // Content that is only a string still yields a summary line, with zero counts.
        CourseAgentArtifactCard other(artifact(QStringLiteral("x"), QStringLiteral("quiz_bank"), Json("text")),
                                      noPictures());
        QCOMPARE(other.summaryLabel()->text(), QStringLiteral("0 个章节 · 0 个知识点 · 发布前可审阅"));
    }

    // Unit rows: "n. title" with the fallback title, and a rationale line only for a non-empty one.
    void learningUnits_data()
    {
        QTest::addColumn<Json>("content");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("rationales"); // "" where the row has none

        // A bare number in the list is not an object, so its row gets the fallback title; a
        // numeric title is shown as its number.
        QTest::newRow("text, bare number, number title")
            << Json{{"units",
                     Json::array({Json{{"title", "药物剂量与效应"}, {"rationale", ""}}, 7, Json{{"title", 2}}})}}
            << QStringList{"1. 药物剂量与效应", "2. 学习单元", "3. 2"} << QStringList{"", "", ""};
        QTest::newRow("rationale shown") << Json{{"units", Json::array({Json{{"title", "量效曲线"},
                                                                             {"rationale", "承接第 12 页的图表"}}})}}
                                         << QStringList{"1. 量效曲线"} << QStringList{"承接第 12 页的图表"};
        // A floating title keeps its decimal ("2.0"), and a numeric rationale is shown as text.
        QTest::newRow("floating and integral scalars")
            << Json{{"units", Json::array({Json{{"title", 1.5}, {"rationale", 3}}, Json{{"title", 2.0}}})}}
            << QStringList{"1. 1.5", "2. 2.0"} << QStringList{"3", ""};
        // Booleans, null, lists, empty objects and even a bare string in the list all fall back to
        // the generic title, and none gets a rationale.
        QTest::newRow("titles without text")
            << Json{{"units",
                     Json::array({Json{{"title", true}, {"rationale", Json::array({"x"})}}, Json{{"title", nullptr}},
                                  Json{{"title", Json::array({"x"})}}, Json::object(), "单元"})}}
            << QStringList{"1. 学习单元", "2. 学习单元", "3. 学习单元", "4. 学习单元", "5. 学习单元"}
            << QStringList{"", "", "", "", ""};
        // Content that is a list, units that are an object, or no units at all give no rows.
        QTest::newRow("content is a list")
            << Json::array({Json{{"units", Json::array({Json{{"title", "甲"}}})}}}) << QStringList{} << QStringList{};
        QTest::newRow("units not a list") << Json{{"units", Json{{"title", "甲"}}}} << QStringList{} << QStringList{};
        QTest::newRow("no units") << Json::object() << QStringList{} << QStringList{};
    }
    void learningUnits()
    {
        QFETCH(Json, content);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, rationales);

        CourseAgentArtifactCard card(artifact(QStringLiteral("o"), QStringLiteral("knowledge_outline"), content),
                                     noPictures());
        QStringList shownTitles, shownRationales;
        for (const CourseAgentArtifactCard::Unit &unit : card.units()) {
            shownTitles << unit.title->text();
            shownRationales << (unit.rationale ? unit.rationale->text() : QString());
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownRationales, rationales);
        // Every unit title is plain text, as the card's title is.
        for (const CourseAgentArtifactCard::Unit &unit : card.units())
            QCOMPARE(unit.title->textFormat(), Qt::PlainText);
    }

    // The explanatory line comes first whatever the draft holds, also when nothing decodes.
    void explanationAlwaysShown_data()
    {
        QTest::addColumn<Json>("content");
        QTest::addColumn<int>("sections");

        // Sections are counted only when the draft is an object holding a sections list; every
        // other shape counts zero.
        QTest::newRow("no draft") << Json::object() << 0;
        QTest::newRow("draft not an object") << Json{{"content", "正在撰写"}} << 0;
        QTest::newRow("draft without sections") << Json{{"content", Json{{"assets", assets(1)}}}} << 0;
        QTest::newRow("two sections")
            << Json{{"content", Json{{"sections", Json::array({Json{{"heading", "一"}}, Json{{"heading", "二"}}})}}}}
            << 2;
    }
    void explanationAlwaysShown()
    {
        QFETCH(Json, content);
        QFETCH(int, sections);

        CourseAgentDraftPreview preview(artifact(QStringLiteral("d"), QStringLiteral("lesson_draft"), content),
                                        noPictures());
        QCOMPARE(preview.explanationLabel()->text(), QStringLiteral("以下按正式课程的章节顺序展示正文与配图。"));
        // The explanation must be the first item of the preview's column, above any section.
        QCOMPARE(qobject_cast<QVBoxLayout *>(preview.layout())->itemAt(0)->widget(), preview.explanationLabel());
        QCOMPARE(preview.sectionCount(), std::size_t(sections));
    }

    // What one section shows, top to bottom: which asset each figure gets and in which form.
    void sectionContent_data()
    {
        QTest::addColumn<Json>("section");
        QTest::addColumn<int>("assetCount");
        QTest::addColumn<QStringList>("items");

        // An original page puts its figure right after the title; with image_index 1 and one
        // asset, nothing is shown.
        QTest::newRow("original page leads with its page")
            << Json{{"heading", "量效关系"}, {"body", "正文"}, {"layout", "original_page"}, {"image_index", 0}} << 1
            << QStringList{"title:量效关系", "figure:0", "text:正文"};
        QTest::newRow("original page past the assets")
            << Json{{"heading", "量效关系"}, {"body", "正文"}, {"layout", "original_page"}, {"image_index", 1}} << 1
            << QStringList{"title:量效关系", "text:正文"};
        // Without a layout the figure comes after the text.
        QTest::newRow("no layout ends with its image")
            << Json{{"heading", "量效关系"}, {"body", "正文"}, {"image_index", 0}} << 1
            << QStringList{"title:量效关系", "text:正文", "figure:0"};
        // A negative index shows no figure even with two assets; a section without a heading gets
        // the generic title.
        QTest::newRow("negative index") << Json{{"body", "正文"}, {"image_index", -1}} << 2
                                        << QStringList{"title:课程章节", "text:正文"};
        // Markdown emphasis is rendered away, leaving plain text.
        QTest::newRow("no heading, markup rendered")
            << Json{{"body", "**治疗指数** TI"}} << 0 << QStringList{"title:课程章节", "text:治疗指数 TI"};
        QTest::newRow("explanation without body")
            << Json{{"explanation", "讲解"}} << 0 << QStringList{"title:课程章节", "text:讲解"};
        // An empty body hides the explanation rather than falling back to it.
        QTest::newRow("empty body hides explanation")
            << Json{{"body", ""}, {"explanation", "讲解"}} << 0 << QStringList{"title:课程章节"};
        // In a knowledge unit the section's body is not shown; the blocks give the items, with
        // compact figures after block text, and blocks that name only out-of-range indexes add
        // nothing.
        QTest::newRow("knowledge unit blocks")
            << Json{{"heading", "单元"},
                    {"layout", "knowledge_unit"},
                    {"body", "不显示"},
                    {"blocks", Json::array({Json{{"body", "甲"}, {"image_index", 0}, {"page_reference_index", 1}},
                                            Json{{"body", "乙"}, {"page_reference_index", 0}}, Json{{"body", "丙"}},
                                            Json{{"body", ""}, {"image_index", 1}}, Json{{"image_index", 2}},
                                            Json{{"page_reference_index", 5}}})}}
            << 2 << QStringList{"title:单元", "text:甲", "compact:0", "text:乙", "compact:0", "text:丙", "figure:1"};
        // The section's own image comes after all blocks as a full figure.
        QTest::newRow("knowledge unit with its own image last")
            << Json{{"layout", "knowledge_unit"}, {"image_index", 1}, {"blocks", Json::array({Json{{"body", "甲"}}})}}
            << 2 << QStringList{"title:课程章节", "text:甲", "figure:1"};
        // An empty blocks list falls back to the section's body.
        QTest::newRow("knowledge unit, empty blocks, falls back to body")
            << Json{{"layout", "knowledge_unit"}, {"body", "正文"}, {"blocks", Json::array()}} << 0
            << QStringList{"title:课程章节", "text:正文"};
        QTest::newRow("blocks ignored outside knowledge units")
            << Json{{"layout", "original_page"}, {"body", "正文"}, {"blocks", Json::array({Json{{"body", "甲"}}})}} << 0
            << QStringList{"title:课程章节", "text:正文"};
    }
    void sectionContent()
    {
        QFETCH(Json, section);
        QFETCH(int, assetCount);
        QFETCH(QStringList, items);

        CourseAgentDraftPreview preview(draft(Json::array({section}), assetCount), noPictures());
        QCOMPARE(preview.sectionCount(), std::size_t(1));
        // A section that is not folded has no disclosure group around it.
        QVERIFY(!preview.disclosure(0));
        QCOMPARE(describe(preview.section(0)), items);
    }

    // A folded section sits in a group named by its heading, or "非教学页"; a click unfolds it.
    void foldedSections_data()
    {
        QTest::addColumn<Json>("section");
        QTest::addColumn<QString>("groupTitle"); // "": shown directly

        // A folded section's group takes its heading, or the fixed title when it has none.
        QTest::newRow("collapsed, no heading") << Json{{"collapsed", true}, {"body", "封面"}} << "非教学页";
        QTest::newRow("collapsed with heading") << Json{{"collapsed", true}, {"heading", "参考文献"}} << "参考文献";
        QTest::newRow("not collapsed") << Json{{"collapsed", false}, {"body", "封面"}} << "";
        QTest::newRow("collapsed absent") << Json{{"body", "封面"}} << "";
    }
    void foldedSections()
    {
        QFETCH(Json, section);
        QFETCH(QString, groupTitle);

        CourseAgentDraftPreview preview(draft(Json::array({section})), noPictures());
        // Shown so that isVisible reflects whether the group is open.
        preview.show();
        CollapsedSection *group = preview.disclosure(0);
        QCOMPARE(group != nullptr, !groupTitle.isEmpty());
        if (!group) {
            QVERIFY(preview.section(0)->isVisible());
            return;
        }
        QCOMPARE(group->title(), groupTitle);
        QVERIFY(!group->isOpen());
        QVERIFY(!preview.section(0)->isVisible());
        QTest::mouseClick(group->header(), Qt::LeftButton);
        QVERIFY(group->isOpen());
        QVERIFY(preview.section(0)->isVisible());
        // Unfolded, the section's own title is its heading, or the generic section title, not the
        // group's fixed title.
        QCOMPARE(preview.section(0)->title()->text(),
                 section.contains("heading") ? groupTitle : QStringLiteral("课程章节"));
        QTest::mouseClick(group->header(), Qt::LeftButton);
        QVERIFY(!preview.section(0)->isVisible());
    }

    // Renders that change nothing keep every widget; a card follows its artifact's id, a changed
    // artifact is shown in place, and a vanished one goes.
    void cardsFollowTheirArtifacts()
    {
        // Each render is given the full list; the QPointer guards show which cards survive.
        CourseAgentArtifacts section(noPictures());
        const AgentArtifact outline =
            artifact(QStringLiteral("o"), QStringLiteral("knowledge_outline"), Json{{"units", Json::array({"甲"})}});
        const AgentArtifact audit = artifact(QStringLiteral("v"), QStringLiteral("visual_audit"), Json::object());
        section.render({outline, audit});
        QPointer<CourseAgentArtifactCard> outlineCard = section.cards().at(0);
        QPointer<CourseAgentArtifactCard> auditCard = section.cards().at(1);
        QLabel *unitTitle = outlineCard->units().at(0).title;

        // An identical render keeps both the card and its unit label widget.
        section.render({outline, audit});
        QCOMPARE(section.cards().at(0), outlineCard.data());
        QCOMPARE(outlineCard->units().at(0).title, unitTitle);

        AgentArtifact approved = audit;
        approved.state = QStringLiteral("approved");
        approved.content = coding::ValueCoder<JSONValue>::decode(Json{{"ai_review_enabled", false}});
        // Reordered and changed, the cards keep their identity by id, take the new order in the
        // layout, and show the new state and summary in place.
        section.render({approved, outline});
        QCOMPARE(section.cards().at(0), auditCard.data());
        QCOMPARE(section.cards().at(1), outlineCard.data());
        QCOMPARE(auditCard->stateTag()->text(), QStringLiteral("approved"));
        QCOMPARE(auditCard->summaryLabel()->text(), QStringLiteral("0 页原图 · 不调用 AI 审核"));
        QVERIFY(auditCard->auditNoteLabel()->text().startsWith(QStringLiteral("仅执行页码")));
        const QVBoxLayout *column = qobject_cast<QVBoxLayout *>(section.layout());
        QVERIFY(column->indexOf(auditCard) < column->indexOf(outlineCard));

        AgentArtifact longer = outline;
        longer.content = coding::ValueCoder<JSONValue>::decode(
            Json{{"units", Json::array({Json{{"title", "甲"}}, Json{{"title", "乙"}}})}});
        // The outline gains a unit; its card stays the same widget and grows a second row.
        section.render({approved, longer});
        QCOMPARE(section.cards().at(1), outlineCard.data());
        QCOMPARE(outlineCard->units().size(), std::size_t(2));
        QCOMPARE(outlineCard->units().at(1).title->text(), QStringLiteral("2. 乙"));

        // The audit card leaves the list at once; the wait covers a deletion that may run later in
        // the event loop.
        section.render({longer});
        QCOMPARE(section.cards().size(), std::size_t(1));
        QCOMPARE(section.countLabel()->text(), QStringLiteral("1"));
        QTRY_VERIFY(!auditCard);
    }

    // A refreshed draft that keeps its sections keeps each unfolded group by position and the
    // widgets of unchanged sections; another number of sections starts over, folded.
    void refreshedDraftKeepsUnfoldedGroups()
    {
        // A folded cover with no heading, a teaching section with a figure, and a folded appendix
        // with a heading.
        const Json cover{{"collapsed", true}, {"body", "封面"}};
        const Json unit{{"heading", "量效关系"}, {"body", "正文"}, {"image_index", 0}};
        const Json appendix{{"collapsed", true}, {"heading", "附录"}};
        CourseAgentArtifacts section(noPictures());
        section.render({draft(Json::array({cover, unit, appendix}), 1)});
        CourseAgentDraftPreview *preview = section.cards().at(0)->draftPreview();
        // Opens the cover's group so the refresh can be checked for keeping it open.
        preview->disclosure(0)->header()->click();
        QVERIFY(preview->disclosure(0)->isOpen());
        QPointer<CourseAgentDraftSection> kept = preview->section(0);
        QPointer<Figure> figure = preview->section(1)->trailingFigure();
        QVERIFY(figure);

        // The first section gains text, the third a new title; the second stays as it was.
        Json changedCover = cover;
        changedCover["body"] = "封面与目录";
        Json changedAppendix = appendix;
        changedAppendix["heading"] = "参考资料";
        // Same number of sections: the preview is kept, group 0 stays open and group 2 stays
        // closed; the cover is rebuilt with its new text, so the old section widget goes, while
        // the unchanged middle section keeps its figure.
        section.render({draft(Json::array({changedCover, unit, changedAppendix}), 1)});
        QCOMPARE(section.cards().at(0)->draftPreview(), preview);
        QVERIFY(preview->disclosure(0)->isOpen());
        QVERIFY(!preview->disclosure(2)->isOpen());
        QCOMPARE(describe(preview->section(0)), (QStringList{"title:课程章节", "text:封面与目录"}));
        QCOMPARE(preview->disclosure(2)->title(), QStringLiteral("参考资料"));
        QCOMPARE(preview->section(1)->trailingFigure(), figure.data());
        QTRY_VERIFY(!kept);

        // A different number of sections is a new layout: every group folded again.
        section.render({draft(Json::array({changedCover, unit, changedAppendix, unit}), 1)});
        QCOMPARE(preview->sectionCount(), std::size_t(4));
        QVERIFY(!preview->disclosure(0)->isOpen());
    }

    // The pane's figures pass the lessons' media gate: a link off the storage host is never loaded.
    void figuresPassTheMediaGate()
    {
        // The only asset's URL is on a host other than storage.
        Json lesson{
            {"sections", Json::array({Json{{"body", "正文"}, {"image_index", 0}}})},
            {"assets",
             Json::array({Json{{"object_key", "k"}, {"page", 3}, {"url", "https://elsewhere.invalid/figure.png"}}})}};
        // Uses the application's media source instead of the one that loads nothing.
        CourseAgentArtifacts section(MediaLinks::figureSource());
        section.render({artifact(QStringLiteral("d"), QStringLiteral("lesson_draft"), Json{{"content", lesson}})});
        Figure *figure = section.cards().at(0)->draftPreview()->section(0)->trailingFigure();
        QVERIFY(figure);
        // The figure is refused, shown as a placeholder with no image, but its caption still
        // carries page 3.
        QVERIFY(figure->showsPlaceholder());
        QVERIFY(!figure->image());
        QCOMPARE(figure->caption(), QStringLiteral("Moodle 课件 · 第 3 页原图"));
    }

    // The pane draws its latest job's artifacts in their own place of the conversation, and a
    // store change that leaves them as they were redraws none of them.
    void paneShowsTheLatestJobsArtifacts()
    {
        ShellStore shell;
        // A seeded course whose latest job has artifacts, including a lesson draft.
        CourseAgentConversation pane(
            QStringLiteral("lc_medchem_ch9"), std::nullopt, [] {}, shell);
        pane.resize(1000, 800);
        pane.show();
        // Waits up to 15 s for the thread to load and the artifacts section to be placed.
        QVERIFY(QTest::qWaitFor([&] { return pane.store().thread() && pane.section(QStringLiteral("agentArtifacts")); },
                                15000));
        const std::vector<AgentArtifact> expected = pane.store().thread()->latestJob->artifacts;
        QVERIFY(!expected.empty());

        QWidget *slot = pane.section(QStringLiteral("agentArtifacts"));
        QVERIFY(slot);
        auto *section = slot->findChild<CourseAgentArtifacts *>();
        QVERIFY(section);
        // The section shows exactly the latest job's artifacts, with their count in the heading.
        QCOMPARE(section->shown(), expected);
        QCOMPARE(section->countLabel()->text(), QString::number(expected.size()));
        QVERIFY(section->isVisibleTo(&pane));
        const auto draft = std::find_if(section->cards().begin(), section->cards().end(), [](auto *card) {
            return card->artifact().artifactType == QStringLiteral("lesson_draft");
        });
        QVERIFY(draft != section->cards().end());
        QVERIFY((*draft)->draftPreview());

        const std::vector<CourseAgentArtifactCard *> cards = section->cards();
        // A change signal with no new data keeps every card pointer as it was.
        emit pane.store().changed();
        QCOMPARE(section->cards(), cards);
    }
};

ORVANE_TEST_MAIN(TestCourseAgentArtifacts)
#include "tst_courseagentartifacts.moc"

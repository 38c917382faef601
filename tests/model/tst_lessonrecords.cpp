/*
 * Checks how lesson and review records decode, encode, compare and derive their identities from
 * JSON. Data-driven slots build their inputs with the helpers below. The lenient section image
 * index and the section id rule get the most cases. A strictness table records which missing or
 * mistyped keys fail a whole decode, and the remaining slots check equality and round trips
 * through encoding.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "model/LessonRecords.h"
#include "model/ReviewRecords.h"

#include <QTest>

namespace {

// The keys a minimal review item needs. The item and card rows wrap them in braces and may append
// more keys after a leading comma.
const char *const kItemKeys =
    "'id':'r1','knowledge_point_id':'k1','quiz_item_id':'q1','title':'β 受体','prompt':'哪一类？'";

// Builds a minimal lesson (id, course and title) whose quiz list holds just the given item, so a
// row varies only the question's keys.
QByteArray lessonWithQuiz(const char *quizItem)
{
    return jq("{'id':'l1','course_id':'c1','title':'t','quiz':[") + jq(quizItem) + "]}";
}

// Concatenates `unit` the given number of times; zero or fewer gives an empty string. It builds
// bodies made of one multi-code-point character repeated.
QString repeated(const QString &unit, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

} // namespace

// QtTest runs each private slot as a test, and each `_data` slot fills the rows that its
// same-named test fetches with QFETCH.
class TestLessonRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin the lenient image_index rule. A number counts when it is whole and fits in
    // qint64. Text gives its first run of ASCII digits, read without a sign. A list gives its
    // first integer, or the first of its text elements that yields a run. Every other JSON kind
    // gives no index.
    void sectionImageIndex_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: the key is missing
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        const auto is = [](qint64 v) { return std::optional<qint64>(v); };
        QTest::newRow("integer") << QByteArray("3") << is(3);
        QTest::newRow("negative integer") << QByteArray("-5") << is(-5);
        QTest::newRow("whole number with zero fraction") << QByteArray("3.0") << is(3);
        QTest::newRow("fraction") << QByteArray("1.5") << none;
        QTest::newRow("number beyond 64 bits") << QByteArray("12345678901234567890") << none;
        QTest::newRow("letters then digits") << jq("'p12'") << is(12);
        QTest::newRow("two runs") << jq("'a1b2'") << is(1);
        QTest::newRow("leading zeros") << jq("'007'") << is(7);
        QTest::newRow("minus sign in text") << jq("'-5'") << is(5);
        QTest::newRow("no digits") << jq("'abc'") << none;
        QTest::newRow("empty text") << jq("''") << none;
        QTest::newRow("run beyond 64 bits") << jq("'12345678901234567890'") << none;
        QTest::newRow("run at the 64-bit limit") << jq("'9223372036854775807'") << is(9223372036854775807);
        // Full-width digits are not taken as digits, and the text gives no index rather than
        // skipping them.
        QTest::newRow("full-width digits") << QByteArray("\"p\xef\xbc\x91\xef\xbc\x92\"") << none;
        // A full-width digit right after an ASCII run spoils the value rather than ending the run
        // at "1".
        QTest::newRow("ascii run ending in a full-width digit") << QByteArray("\"1\xef\xbc\x92\"") << none;
        // The superscript two is not a digit, so it only separates, and the 5 after it is read.
        QTest::newRow("superscript two separates") << QByteArray("\"\xc2\xb2"
                                                                 "5\"")
                                                   << is(5);
        // In a list of integers only the first element matters, so -2 is kept with its sign.
        QTest::newRow("integer list") << QByteArray("[-2,1]") << is(-2);
        QTest::newRow("empty list") << QByteArray("[]") << none;
        QTest::newRow("text list") << jq("['x','p7']") << is(7);
        // Text elements are tried in order, so an overlong run in the first one falls through to
        // "4" instead of failing the list.
        QTest::newRow("text list, first run too long") << jq("['99999999999999999999','4']") << is(4);
        QTest::newRow("text list without digits") << jq("['x','y']") << none;
        // A list that mixes integers and text gives no index, even though each element alone
        // would.
        QTest::newRow("mixed list") << jq("[1,'2']") << none;
        QTest::newRow("list of lists") << QByteArray("[[1]]") << none;
        QTest::newRow("boolean") << QByteArray("true") << none;
        QTest::newRow("object") << QByteArray("{}") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("missing") << QByteArray() << none;
    }
    void sectionImageIndex()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, expected);
        // An empty value omits the key altogether; otherwise the key, its value and a trailing
        // comma go in front of the layout key.
        const QByteArray key = value.isEmpty() ? QByteArray() : jq("'image_index':") + value + ",";
        // The rest of the section reads as usual around an index that cannot be read.
        const QByteArray json = jq("{'heading':'h',") + key + jq("'layout':'original_page','collapsed':true}");
        const auto section = decodeJson<LessonContent::Section>(json);
        QCOMPARE(section.imageIndex, expected);
        // Layout and collapsed must still decode, showing that a bad index does not fail the whole
        // section.
        QCOMPARE(section.layout, std::optional<QString>(QStringLiteral("original_page")));
        QCOMPARE(section.collapsed, std::optional<bool>(true));
    }

    // Text and integer indexes decode to equal sections, and encoding writes the index back as a
    // bare integer. A default section encodes to "{}", so unset optionals are left out.
    void sectionIndexFromTextEqualsInteger()
    {
        const auto fromText = decodeJson<LessonContent::Section>(fixture("{'heading':'h','image_index':'fig 4'}"));
        const auto fromInteger = decodeJson<LessonContent::Section>(fixture("{'heading':'h','image_index':4}"));
        QCOMPARE(fromText, fromInteger);
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(fromText))), jq("{'heading':'h','image_index':4}"));
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(LessonContent::Section{}))), QByteArray("{}"));
    }

    // The id is the whole heading followed by the first 24 user-perceived characters of the body,
    // or of the explanation when the body is missing. For example, "ABCDE" plus the first 24 of
    // the thirty gives "ABCDE0123456789abcdefghijklmn". Flags, skin-toned and joined emoji,
    // accented letters and CR LF each count as one character.
    void sectionId_data()
    {
        QTest::addColumn<QString>("heading"); // a null QString stands for a missing key
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("id");
        const QString thirty = QStringLiteral("0123456789abcdefghijklmnopqrst");
        QTest::newRow("heading and long body") << "ABCDE" << thirty << QString() << "ABCDE0123456789abcdefghijklmn";
        // A body shorter than 24 characters is kept whole, and any explanation is ignored while a
        // body is present.
        QTest::newRow("short body whole") << "H"
                                          << "body"
                                          << "ignored"
                                          << "Hbody";
        QTest::newRow("explanation stands in") << "H" << QString() << thirty << "H0123456789abcdefghijklmn";
        // An empty body still counts as present, so the explanation is not used and the id is the
        // heading alone.
        QTest::newRow("empty body beats explanation") << "H"
                                                      << ""
                                                      << "explained"
                                                      << "H";
        QTest::newRow("nothing") << QString() << QString() << QString() << "";
        QTest::newRow("no heading") << QString() << "body" << QString() << "body";
        const QString han = QStringLiteral("药物代谢动力学研究药物在体内的吸收分布代谢和排泄过程及其规律");
        QTest::newRow("Han characters") << "" << han << QString() << han.left(24);
        const QString flag = QStringLiteral("\U0001F1E8\U0001F1F3");
        QTest::newRow("flags") << "" << repeated(flag, 30) << QString() << repeated(flag, 24);
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("skin-toned emoji") << "" << repeated(thumb, 30) << QString() << repeated(thumb, 24);
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("joined emoji") << "" << repeated(family, 30) << QString() << repeated(family, 24);
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("combining accents") << "" << repeated(accented, 30) << QString() << repeated(accented, 24);
        QTest::newRow("CR LF is one character")
            << "" << repeated(QStringLiteral("a\r\n"), 15) << QString() << repeated(QStringLiteral("a\r\n"), 12);
    }
    // Only non-null columns are assigned, so a missing key leaves that optional field unset rather
    // than empty.
    void sectionId()
    {
        QFETCH(QString, heading);
        QFETCH(QString, body);
        QFETCH(QString, explanation);
        QFETCH(QString, id);
        LessonContent::Section section;
        if (!heading.isNull())
            section.heading = heading;
        if (!body.isNull())
            section.body = body;
        if (!explanation.isNull())
            section.explanation = explanation;
        QCOMPARE(section.id(), id);
    }

    // Both bodies share their first 24 characters, so the ids match. The sections still differ in
    // equality through the body's tail, the image index and collapsed. The derived id is never
    // written when encoding.
    void sectionIdentityIgnoresTheRest()
    {
        const auto a = decodeJson<LessonContent::Section>(
            fixture("{'heading':'H','body':'0123456789abcdefghijklmnopqrst','image_index':1}"));
        const auto b = decodeJson<LessonContent::Section>(
            fixture("{'heading':'H','body':'0123456789abcdefghijklmnXYZ','collapsed':true}"));
        QCOMPARE(a.id(), b.id());
        QVERIFY(!(a == b));
        QVERIFY(!encodeJson(a).contains("id"));
    }

    // Each row pairs JSON with a decode check for one record type and states whether the decode
    // should succeed. A missing required key or a mistyped value anywhere in the nesting fails the
    // whole record.
    void strictness_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DecodeCheck>("decode");
        QTest::addColumn<bool>("expected");

        QTest::newRow("lesson, minimal") << jq("{'id':'l1','course_id':'c1','title':'t'}") << &decodes<Lesson> << true;
        QTest::newRow("lesson without title") << jq("{'id':'l1','course_id':'c1'}") << &decodes<Lesson> << false;
        QTest::newRow("question, minimal")
            << lessonWithQuiz("{'id':'q1','knowledge_point_id':'k1','prompt':'p'}") << &decodes<Lesson> << true;
        QTest::newRow("question without prompt")
            << lessonWithQuiz("{'id':'q1','knowledge_point_id':'k1','item_type':'single'}")
            << &decodes<Lesson> << false;
        QTest::newRow("question without knowledge point")
            << lessonWithQuiz("{'id':'q1','prompt':'p'}") << &decodes<Lesson> << false;
        QTest::newRow("attempt without verdict")
            << lessonWithQuiz("{'id':'q1','knowledge_point_id':'k1','prompt':'p','viewer_attempt':{'attempt_id':'a1'}}")
            << &decodes<Lesson> << false;
        QTest::newRow("asset without object key")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'assets':[{'url':'https://x/a.png'}]}}")
            << &decodes<Lesson> << false;
        // Inside a block, image_index must be an integer; text fails the lesson, unlike the
        // lenient section index below.
        QTest::newRow("block index as text")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'sections':[{'blocks':[{'image_index':'3'}]}]}}")
            << &decodes<Lesson> << false;
        QTest::newRow("block index as integer")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'sections':[{'blocks':[{'image_index':3,"
                  "'source_pages':[3,4],'page_reference_index':0}]}]}}")
            << &decodes<Lesson> << true;
        QTest::newRow("block pages as text")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'sections':[{'blocks':[{'source_pages':'3'}]}]}}")
            << &decodes<Lesson> << false;
        // The same text index at section level is accepted, under the lenient rule tested above.
        QTest::newRow("section index as text")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'sections':[{'image_index':'3'}]}}")
            << &decodes<Lesson> << true;
        QTest::newRow("section heading a number")
            << jq("{'id':'l1','course_id':'c1','title':'t','content':{'sections':[{'heading':1}]}}")
            << &decodes<Lesson> << false;

        const QByteArray item = jq(kItemKeys);
        QTest::newRow("review item, minimal") << "{" + item + "}" << &decodes<ReviewItem> << true;
        QTest::newRow("review item without prompt")
            << jq("{'id':'r1','knowledge_point_id':'k1','quiz_item_id':'q1','title':'t'}")
            << &decodes<ReviewItem> << false;
        QTest::newRow("review item without quiz question")
            << jq("{'id':'r1','knowledge_point_id':'k1','title':'t','prompt':'p'}") << &decodes<ReviewItem> << false;
        // Mastery must be a JSON number; numeric text fails the item.
        QTest::newRow("mastery as text") << "{" + item + jq(",'mastery':'80'}") << &decodes<ReviewItem> << false;
        QTest::newRow("attempt, minimal")
            << jq("{'attempt_id':'a1','correct':false}") << &decodes<AttemptResult> << true;
        QTest::newRow("attempt without verdict") << jq("{'attempt_id':'a1'}") << &decodes<AttemptResult> << false;
        // A knowledge point nested in an attempt needs its schedule reason even when the other
        // fields are present.
        QTest::newRow("knowledge point without schedule reason")
            << jq("{'attempt_id':'a1','correct':true,'knowledge_point':{'id':'k1','title':'t','mastery':50,"
                  "'next_review_at':'2024-03-06T00:00:00Z'}}")
            << &decodes<AttemptResult> << false;

        // The card reads the item's keys and its own from one object; either pass can fail it.
        QTest::newRow("card, minimal") << "{" + item + "}" << &decodes<ReviewCard> << true;
        // last_review_at accepts null as absent, but a number is a type error.
        QTest::newRow("card, last review null")
            << "{" + item + jq(",'last_review_at':null}") << &decodes<ReviewCard> << true;
        QTest::newRow("card, last review a number")
            << "{" + item + jq(",'last_review_at':1709600000}") << &decodes<ReviewCard> << false;
        // The card's own key is present, yet the item pass fails on the missing prompt and takes
        // the card with it.
        QTest::newRow("card without prompt")
            << jq("{'id':'r1','knowledge_point_id':'k1','quiz_item_id':'q1','title':'t','last_review_at':'x'}")
            << &decodes<ReviewCard> << false;
    }
    void strictness()
    {
        QFETCH(QByteArray, json);
        QFETCH(DecodeCheck, decode);
        QFETCH(bool, expected);
        QCOMPARE(decode(json), expected);
    }

    // The card reads its item from the same flat object, so the item decoded alone must equal
    // card.item. The card's identity is the item id, and lastReviewAt takes part in equality. The
    // static_assert checks at compile time that ReviewCard satisfies coding::DecodeOnly.
    void reviewCardReadsOneFlatObject()
    {
        const QByteArray json =
            "{" + jq(kItemKeys) + jq(",'mastery':80,'streak':2,'last_review_at':'2024-03-04T08:00:00.5Z'}");
        const auto card = decodeJson<ReviewCard>(json);
        QCOMPARE(card.item, decodeJson<ReviewItem>(json));
        QCOMPARE(card.item.mastery, std::optional<double>(80.0));
        QCOMPARE(card.lastReviewAt, std::optional<QString>(QStringLiteral("2024-03-04T08:00:00.5Z")));
        QCOMPARE(card.identity(), QStringLiteral("r1"));
        auto other = card;
        other.lastReviewAt.reset();
        QVERIFY(!(other == card));
        static_assert(coding::DecodeOnly<ReviewCard>);
    }

    // Both a null answer and a missing one leave the optional empty. A present answer is kept as a
    // raw JSONValue of any shape, including a list holding null or a bare string. correct_answer
    // stays an object whose members are looked up by key.
    void attemptAnswers()
    {
        QVERIFY(!decodeJson<AttemptResult>(fixture("{'attempt_id':'a','correct':true,'answer':null}")).answer);
        QVERIFY(!decodeJson<AttemptResult>(fixture("{'attempt_id':'a','correct':true}")).answer);
        const auto listed = decodeJson<AttemptResult>(fixture("{'attempt_id':'a','correct':true,'answer':[1,null],"
                                                              "'correct_answer':{'choice':2}}"));
        QCOMPARE(*listed.answer, JSONValue(JSONValue::Array{JSONValue(qint64(1)), JSONValue(nullptr)}));
        QCOMPARE(listed.correctAnswer->find(QStringLiteral("choice"))->intValue(), std::optional<qint64>(2));
        QCOMPARE(*decodeJson<AttemptResult>(fixture("{'attempt_id':'a','correct':true,'answer':'B'}")).answer,
                 JSONValue("B"));

        // A score of 0 is distinct from no score in equality. An unset score is left out of the
        // encoded JSON.
        const auto scored = decodeJson<AttemptResult>(fixture("{'attempt_id':'a','correct':false,'score':0}"));
        auto unscored = scored;
        unscored.score.reset();
        QVERIFY(!(scored == unscored));
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(unscored))), jq("{'attempt_id':'a','correct':false}"));
    }

    // The lesson must survive an encode and decode round trip unchanged. Equality reaches into the
    // first quiz question's attempt: both a different answer and a removed attempt make the
    // lessons unequal.
    void lessonEquality()
    {
        const QByteArray json = lessonWithQuiz("{'id':'q1','knowledge_point_id':'k1','prompt':'p','options':['A','B'],"
                                               "'viewer_attempt':{'attempt_id':'a1','correct':true,'answer':0}}");
        const auto lesson = decodeJson<Lesson>(json);
        QCOMPARE(decodeJson<Lesson>(encodeJson(lesson)), lesson);
        auto changed = lesson;
        (*changed.quiz)[0].viewerAttempt->answer = JSONValue(qint64(1));
        QVERIFY(!(changed == lesson));
        changed = lesson;
        (*changed.quiz)[0].viewerAttempt.reset();
        QVERIFY(!(changed == lesson));

        // An asset's identity is its object key.
        LessonContent::Asset asset;
        asset.objectKey = QStringLiteral("lessons/l1/p3.png");
        QCOMPARE(asset.identity(), asset.objectKey);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestLessonRecords)
#include "tst_lessonrecords.moc"

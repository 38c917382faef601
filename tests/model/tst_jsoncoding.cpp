/*
 * Exercises the JSON layer shared by all records: JSONValue kinds, equality and integer reading,
 * the snake-case and camel-case key conversions, and strict decoding of a user record. It also
 * covers list envelopes and the rule that unreadable or too deeply nested text surfaces only as
 * coding::DecodingError. The anonymous-namespace helpers build nested text of a chosen depth, so
 * rows can sit exactly on, or just past, coding::maxNestingDepth. Encoding is checked both for
 * exact output and for reading back equal to what was written.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "model/AccountRecords.h"
#include "model/CommunityRecords.h"
#include "model/JSONValue.h"
#include "model/ListEnvelope.h"

#include <QTest>

#include <cmath>
#include <limits>

// Lets JSONValue::Kind be used as a QTest column type, since QTest::addColumn requires the type to
// be known to the meta-type system.
Q_DECLARE_METATYPE(JSONValue::Kind)

namespace {

QByteArray nestedArrays(int depth)
{
    // Depth 3 gives "[[[]]]": depth opening brackets followed by depth closing ones.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray nestedObjects(int depth)
{
    // Depth 2 gives {"a":{"a":null}}. depth counts the objects, not the null inside them.
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "{\"a\":";
    return out + "null" + QByteArray(depth, '}');
}

// A post whose only reply has one reply, and so on: `posts` posts, each two levels below its parent
// (the post object, then its "replies" array), the deepest one's author one level further down.
QByteArray nestedPosts(int posts)
{
    const QByteArray head = jq("{'id':'p','body':'b','author':{'id':'u','name':'n','initials':'N'},"
                               "'counts':{'likes':0,'bookmarks':0,'reposts':0,'replies':1},"
                               "'viewer':{'liked':false,'bookmarked':false,'reposted':false}");
    QByteArray out;
    // Every post but the last opens a replies array after its head. The last post closes its own
    // object, and then each open array and its post are closed. For posts 2 this gives
    // head,'replies':[head}]}.
    for (int i = 0; i < posts - 1; ++i)
        out += head + jq(",'replies':[");
    out += head + '}';
    for (int i = 0; i < posts - 1; ++i)
        out += "]}";
    return out;
}

int replyDepth(const Post &post)
{
    int depth = 1;
    // Follows the first reply down while replies is present and non-empty, counting posts
    // including the starting one.
    for (const Post *p = &post; p->replies && !p->replies->empty(); p = &p->replies->front())
        ++depth;
    return depth;
}

} // namespace

class TestJsonCoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonValueCases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<JSONValue::Kind>("kind");
        QTest::newRow("true") << QByteArray("true") << JSONValue::Kind::Bool;
        QTest::newRow("1") << QByteArray("1") << JSONValue::Kind::Int;
        QTest::newRow("-7") << QByteArray("-7") << JSONValue::Kind::Int;
        QTest::newRow("1.5") << QByteArray("1.5") << JSONValue::Kind::Double;
        QTest::newRow("\"1\"") << QByteArray("\"1\"") << JSONValue::Kind::String;
        QTest::newRow("null") << QByteArray("null") << JSONValue::Kind::Null;
        QTest::newRow("[]") << QByteArray("[]") << JSONValue::Kind::Array;
        QTest::newRow("{}") << QByteArray("{}") << JSONValue::Kind::Object;
        // Numbers within qint64 keep the Int kind. One past the maximum falls back to Double,
        // while the minimum itself stays Int.
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << JSONValue::Kind::Int;
        QTest::newRow("int64 max + 1") << QByteArray("9223372036854775808") << JSONValue::Kind::Double;
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << JSONValue::Kind::Int;
    }
    void jsonValueCases()
    {
        QFETCH(QByteArray, json);
        QFETCH(JSONValue::Kind, kind);
        const auto value = decodeJson<JSONValue>(json);
        QCOMPARE(value.kind(), kind);
        // Every case writes back as the JSON it came from.
        QCOMPARE(decodeJson<JSONValue>(encodeJsonBytes(value)), value);
    }

    void jsonValueEquality()
    {
        // Equality compares kind as well as value, so integer 1, double 1.0, true and "1" all
        // differ.
        QVERIFY(JSONValue(qint64(1)) != JSONValue(1.0));
        QVERIFY(JSONValue(qint64(1)) != JSONValue(true));
        QVERIFY(JSONValue(qint64(1)) != JSONValue("1"));
        QVERIFY(JSONValue(nullptr) == JSONValue(nullptr));
        // Objects compare equal regardless of key order, while arrays compare in order.
        QCOMPARE(decodeJson<JSONValue>((jq("{'a':1,'b':[true,null]}"))),
                 decodeJson<JSONValue>((jq("{'b':[true,null],'a':1}"))));
        QVERIFY(decodeJson<JSONValue>(QByteArray("[1,2]")) != decodeJson<JSONValue>(QByteArray("[2,1]")));
        // Canonically equivalent texts are equal: precomposed é and e + combining acute.
        QCOMPARE(JSONValue(QStringLiteral("caf\u00e9")), JSONValue(QStringLiteral("cafe\u0301")));
    }

    void jsonValueKeepsKeysAndRejectsNonFinite()
    {
        // Keys inside a JSONValue are kept as written, so the camelCase form is not found.
        const auto value = decodeJson<JSONValue>((jq("{'approved_count':3}")));
        QVERIFY(value.find(QStringLiteral("approved_count")));
        QVERIFY(!value.find(QStringLiteral("approvedCount")));
        // The encoded text matches the input byte for byte.
        QCOMPARE(QByteArray(encodeJsonBytes(value)), (jq("{'approved_count':3}")));

        // Encoding refuses NaN and infinity with coding::EncodingError, including when the value
        // sits inside an array.
        QVERIFY_THROWS_EXCEPTION(coding::EncodingError, encodeJson(JSONValue(std::nan(""))));
        const JSONValue nested(JSONValue::Array{JSONValue(std::numeric_limits<double>::infinity())});
        QVERIFY_THROWS_EXCEPTION(coding::EncodingError, encodeJson(nested));
    }

    void intValue_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("int") << JSONValue(qint64(-4)) << std::optional<qint64>(-4);
        // Doubles are truncated toward zero. 2^63 is out of range and gives nothing, while -2^63
        // is exactly the minimum and converts.
        QTest::newRow("double 2.9") << JSONValue(2.9) << std::optional<qint64>(2);
        QTest::newRow("double -2.9") << JSONValue(-2.9) << std::optional<qint64>(-2);
        QTest::newRow("double 2^63") << JSONValue(9223372036854775808.0) << none;
        QTest::newRow("double -2^63") << JSONValue(-9223372036854775808.0)
                                      << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("infinity") << JSONValue(std::numeric_limits<double>::infinity()) << none;
        QTest::newRow("nan") << JSONValue(std::nan("")) << none;
        // Text converts only as an optional sign followed by ASCII digits, with leading zeros
        // allowed, within qint64. Any space, fraction, hex prefix or other digit script gives
        // nothing.
        QTest::newRow("digits") << JSONValue("42") << std::optional<qint64>(42);
        QTest::newRow("plus digits") << JSONValue("+42") << std::optional<qint64>(42);
        QTest::newRow("minus digits") << JSONValue("-42") << std::optional<qint64>(-42);
        QTest::newRow("leading zeros") << JSONValue("007") << std::optional<qint64>(7);
        QTest::newRow("int64 max text") << JSONValue("9223372036854775807")
                                        << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min text") << JSONValue("-9223372036854775808")
                                        << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("beyond int64") << JSONValue("9223372036854775808") << none;
        QTest::newRow("empty") << JSONValue("") << none;
        QTest::newRow("lone sign") << JSONValue("-") << none;
        QTest::newRow("space before") << JSONValue(" 4") << none;
        QTest::newRow("space after") << JSONValue("4 ") << none;
        QTest::newRow("fraction") << JSONValue("4.0") << none;
        QTest::newRow("hex") << JSONValue("0x10") << none;
        QTest::newRow("arabic-indic digits") << JSONValue(QStringLiteral("\u0664")) << none;
        // Bool, null and arrays never convert.
        QTest::newRow("bool") << JSONValue(true) << none;
        QTest::newRow("null") << JSONValue(nullptr) << none;
        QTest::newRow("array") << JSONValue(JSONValue::Array{JSONValue(qint64(1))}) << none;
    }
    void intValue()
    {
        QFETCH(JSONValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(value.intValue(), expected);
    }

    void keyConversion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("converted");
        // The rows show the rule. A key containing underscores is split, each part is lowercased,
        // and every part but the first is capitalised. Runs of underscores collapse, leading and
        // trailing underscores are kept, and a key without underscores is left as is.
        QTest::newRow("snake") << "avatar_url"
                               << "avatarUrl";
        QTest::newRow("camel stays") << "avatarUrl"
                                     << "avatarUrl";
        QTest::newRow("capitals") << "AVATAR_URL"
                                  << "avatarUrl";
        QTest::newRow("acronym stays") << "avatarURL"
                                       << "avatarURL";
        QTest::newRow("single part stays") << "ID"
                                           << "ID";
        QTest::newRow("underscore runs") << "a__b___c"
                                         << "aBC";
        QTest::newRow("leading and trailing") << "__a_b__"
                                              << "__aB__";
        QTest::newRow("only underscores") << "___"
                                          << "___";
        QTest::newRow("three words") << "selected_course_count"
                                     << "selectedCourseCount";
    }
    void keyConversion()
    {
        QFETCH(QString, key);
        QFETCH(QString, converted);
        QCOMPARE(QString::fromStdString(coding::convertFromSnakeCase(key.toStdString())), converted);
    }

    void fieldNamesToWireKeys()
    {
        // The reverse conversion puts an underscore before each capital and lowercases it. A key
        // with no capitals is unchanged.
        QCOMPARE(coding::convertToSnakeCase("avatarUrl"), std::string("avatar_url"));
        QCOMPARE(coding::convertToSnakeCase("selectedCourseCount"), std::string("selected_course_count"));
        QCOMPARE(coding::convertToSnakeCase("isArchived"), std::string("is_archived"));
        QCOMPARE(coding::convertToSnakeCase("id"), std::string("id"));
    }

    void avatarKeyForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fills");
        // A key fills avatarUrl only if converting it from snake case gives avatarUrl. avatarURL
        // does not, and it is then skipped like an unknown key rather than failing the decode.
        QTest::newRow("avatar_url") << "avatar_url" << true;
        QTest::newRow("avatarUrl") << "avatarUrl" << true;
        QTest::newRow("AVATAR_URL") << "AVATAR_URL" << true;
        QTest::newRow("avatarURL") << "avatarURL" << false;
    }
    void avatarKeyForms()
    {
        QFETCH(QString, key);
        QFETCH(bool, fills);
        // key is spliced in raw between two jq pieces, so it is used exactly as the row gives it.
        const QByteArray json =
            jq("{'id':'u1','name':'林','initials':'L','") + key.toUtf8() + jq("':'https://x/a.png'}");
        const auto user = decodeJson<OrvaneUser>(json);
        QCOMPARE(user.avatarUrl.has_value(), fills);
    }

    void strictness_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // base holds the three keys a user requires. Each row adds one key to it or breaks one of
        // those three.
        const QByteArray base = jq("'id':'u1','name':'Lin','initials':'L'");
        // Required keys must be present, non-null and of the right kind. Optional keys may be null
        // but not the wrong kind, and bools refuse 1. Unknown keys are skipped however deep they
        // go, and the top level must be an object.
        QTest::newRow("minimal") << "{" + base + "}" << true;
        QTest::newRow("required missing") << (jq("{'id':'u1','name':'Lin'}")) << false;
        QTest::newRow("required null") << (jq("{'id':'u1','name':'Lin','initials':null}")) << false;
        QTest::newRow("required wrong kind") << (jq("{'id':7,'name':'Lin','initials':'L'}")) << false;
        QTest::newRow("optional null") << "{" + base + jq(",'email':null}") << true;
        QTest::newRow("optional wrong kind") << "{" + base + jq(",'email':3}") << false;
        QTest::newRow("bool given 1") << "{" + base + jq(",'profile_completed':1}") << false;
        QTest::newRow("unknown keys ignored") << "{" + base + jq(",'mystery':{'deep':[1,2]},'x':null}") << true;
        QTest::newRow("not an object") << (jq("['u1']")) << false;
    }
    void strictness()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Only coding::DecodingError counts as a refusal. Any other exception fails the test
        // instead.
        bool ok = true;
        try {
            decodeJson<OrvaneUser>(json);
        } catch (const coding::DecodingError &) {
            ok = false;
        }
        QCOMPARE(ok, decodes);
    }

    void integerFields_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("decodes");
        // Integer fields accept a double with a zero fraction but refuse a real fraction, digit
        // text and values past qint64. This differs from intValue, which does read digit text.
        QTest::newRow("whole") << QByteArray("3") << true;
        QTest::newRow("zero fraction") << QByteArray("3.0") << true;
        QTest::newRow("fraction") << QByteArray("3.5") << false;
        QTest::newRow("text") << QByteArray("\"3\"") << false;
        QTest::newRow("beyond int64") << QByteArray("9223372036854775808") << false;
    }
    void integerFields()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, decodes);
        // total is the integer field under test, and the empty items list keeps the rest of the
        // envelope valid.
        const auto envelope = tryDecode<ListEnvelope<JSONValue>>(parseJson(jq("{'items':[],'total':") + value + "}"));
        QCOMPARE(envelope.has_value(), decodes);
    }

    void listEnvelope()
    {
        // total is optional, but items is required.
        const auto empty = decodeJson<ListEnvelope<OrvaneNotification>>((jq("{'items':[]}")));
        QVERIFY(empty.items.empty());
        QVERIFY(!empty.total);
        QVERIFY(!tryDecode<ListEnvelope<OrvaneNotification>>("{'total':3}"));

        // One bad element fails the whole list; no shorter list appears.
        const char *note = "{'id':'n%1','kind':'like','title':'t','body':'b','action_url':'/p/1','entity_type':'post',"
                           "'entity_id':'p1','read':false,'created_at':'2024-03-05T01:02:03.120Z'}";
        const QByteArray good = QString::fromLatin1(note).arg(1).toUtf8();
        // %1 becomes the id digit. bad also loses its read key, which is required.
        const QByteArray bad = QString::fromLatin1(note).arg(2).toUtf8().replace(",'read':false", "");
        const auto whole = tryDecode<ListEnvelope<OrvaneNotification>>(
            ("{'items':[" + good + "," + good + "],'total':9}").constData());
        QVERIFY(whole);
        QCOMPARE(whole->items.size(), std::size_t(2));
        QCOMPARE(whole->total, std::optional<qint64>(9));
        // The timestamp stays exactly as written.
        QCOMPARE(whole->items[0].createdAt, QStringLiteral("2024-03-05T01:02:03.120Z"));
        // One bad element fails the whole envelope, rather than it decoding to the single good
        // item.
        QVERIFY(!tryDecode<ListEnvelope<OrvaneNotification>>(("{'items':[" + good + "," + bad + "]}").constData()));
    }

    // Whatever makes the text unreadable, the caller gets the decoding error and nothing else: a
    // foreign exception would pass every catch of the network layer. Nesting beyond the bound is
    // refused before anything recurses into it, so it cannot run the stack out.
    void unreadableText_data()
    {
        // Each row must be refused by the raw parse, the JSONValue decode and the Post decode
        // alike.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("syntax") << QByteArray("{\"a\":");
        QTest::newRow("invalid UTF-8") << QByteArray("\"\xff\"");
        // Exponents past the double range are refused, both on their own and inside a record
        // field.
        QTest::newRow("number beyond a double") << QByteArray("4e455");
        QTest::newRow("negative number beyond a double") << QByteArray("-4e455");
        QTest::newRow("number beyond a double in a record") << jq("{'id':'p','body':'b','counts':{'likes':1e999}}");
        // maxNestingDepth + 1 is the first depth refused. The rows after it go far deeper with
        // arrays, objects and reply chains.
        QTest::newRow("arrays one level beyond the bound") << nestedArrays(coding::maxNestingDepth + 1);
        QTest::newRow("arrays 6000 deep") << nestedArrays(6000);
        QTest::newRow("arrays 200000 deep") << nestedArrays(200000);
        QTest::newRow("objects 6000 deep") << nestedObjects(6000);
        QTest::newRow("replies 5000 deep") << nestedPosts(5000);
    }
    void unreadableText()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(coding::DecodingError, parseJson(json));
        QVERIFY_THROWS_EXCEPTION(coding::DecodingError, decodeJson<JSONValue>(json));
        QVERIFY_THROWS_EXCEPTION(coding::DecodingError, decodeJson<Post>(json));
    }

    void nestingUpToTheBoundDecodes()
    {
        // Exactly maxNestingDepth arrays still decode and round-trip.
        const auto arrays = decodeJson<JSONValue>(nestedArrays(coding::maxNestingDepth));
        QCOMPARE(decodeJson<JSONValue>(encodeJsonBytes(arrays)), arrays);
        QVERIFY(decodeJson<JSONValue>(nestedObjects(coding::maxNestingDepth - 1)).find(QStringLiteral("a")));

        // The deepest post that fits takes the bound's last level for its author.
        const int posts = coding::maxNestingDepth / 2;
        // Post k sits at level 2k − 1, and the deepest author at 2·posts, which stays within the
        // bound. One more post puts that author past the bound.
        QCOMPARE(replyDepth(decodeJson<Post>(nestedPosts(posts))), posts);
        QVERIFY_THROWS_EXCEPTION(coding::DecodingError, decodeJson<Post>(nestedPosts(posts + 1)));
    }

    void encodingOmitsAbsentOptionals()
    {
        // Optional fields left unset on a built user must be absent from the output.
        OrvaneUser user;
        user.id = QStringLiteral("u1");
        user.name = QStringLiteral("林");
        user.initials = QStringLiteral("L");
        user.yearLabel = QStringLiteral("大二");
        user.onboardingCompleted = false;
        const Json j = encodeJson(user);
        // The comparison is on exact text, so it also fixes the key order, the snake-case keys,
        // and that false is written out.
        QCOMPARE(QByteArray::fromStdString(j.dump()),
                 (jq("{'id':'u1','name':'林','initials':'L','year_label':'大二','onboarding_completed':false}")));
        // The encoded Json reads back equal to the built user.
        QCOMPARE(decodeJson<OrvaneUser>(j), user);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestJsonCoding)
#include "tst_jsoncoding.moc"

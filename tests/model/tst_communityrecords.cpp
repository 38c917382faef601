/*
 * Checks the community, direct message, assistant and library records. The tests cover hashtag
 * extraction from post bodies, which JSON shapes decode strictly and which are rejected, round
 * trips through encodeJson and decodeJson, and equality over nested and optional fields. They also
 * cover the flat inbox and transcript rows that read one object through two records. Fixtures are
 * written with single quotes, and the namespace helpers glue fragments into whole objects. The
 * strictness table pairs each fixture with a function pointer that tries one record type, so one
 * test body checks every type.
 */
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "model/AssistantRecords.h"
#include "model/CommunityRecords.h"
#include "model/LibraryRecords.h"
#include "model/ListEnvelope.h"
#include "model/MessageRecords.h"

#include <QTest>

namespace {

// Fixtures here are pieced together, so the single quotes are swapped once, at the end.
template<class T> bool decodesQuoted(const QByteArray &json)
{
    // Runs jq over the whole finished text before decoding, so a row can mix fragments already
    // passed through jq with raw single-quoted ones. Its address is what the strictness rows store
    // as a DecodeCheck.
    return decodes<T>(jq(json.constData()));
}

// These are shared fragments for a post's author, counts and viewer objects. The strictness rows
// show that each of the three is required.
const char *const kAuthor = "'author':{'id':'u1','name':'林','initials':'L'}";
const char *const kCounts = "'counts':{'likes':1,'bookmarks':0,'reposts':0,'replies':1}";
const char *const kViewer = "'viewer':{'liked':true,'bookmarked':false,'reposted':false}";

// Builds a complete minimal post with the given id. Any extra keys are appended after the viewer,
// so they must start with a comma. The result is already converted, so it can be nested inside
// another post's replies array.
QByteArray post(const char *id, const QByteArray &extra = {})
{
    return jq(
        (QByteArray("{'id':'") + id + "','body':'#药理 复习'," + kAuthor + "," + kCounts + "," + kViewer + extra + "}")
            .constData());
}

// These are the keys of a valid MessageThread without braces. Callers wrap them in braces and
// append the row's own keys, so one object feeds both decoding passes.
const char *const kThreadKeys =
    "'id':'t1','relationship_state':'active','other_user':{'id':'u2','name':'周','initials':'Z'}";
const char *const kMessageKeys = "'id':'m1','sender_id':'u1','body':'你好'";
const char *const kOwner = "'owner':{'id':'u1','name':'林','initials':'L'}";

// The prefix ends with a comma and "}" is appended after extra, so extra must be the last keys
// with no leading comma. An owner must be among them for the resource to decode.
QByteArray resource(const char *extra)
{
    return jq("{'id':'r1','title':'期末复习','category':'笔记','file_name':'a.pdf','mime_type':'application/pdf',"
              "'size_bytes':1024,") +
           jq(extra) + "}";
}

} // namespace

class TestCommunityRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A tag starts at a # that begins the text or follows a space or line feed, and it runs to the
    // next space or line feed. Comma, tab, CR LF and ideographic space do not end a tag. A lone #
    // yields nothing, repeated tags are kept, and case and later #s are kept inside a tag.
    void tags_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("lone hash") << "#" << QStringList{};
        QTest::newRow("two hashes") << "##" << QStringList{"#"};
        QTest::newRow("hash inside a word") << "a#b" << QStringList{};
        QTest::newRow("same tag twice") << "#x #x" << QStringList{"x", "x"};
        QTest::newRow("comma joins") << "#a,#b" << QStringList{"a,#b"};
        QTest::newRow("line feed separates") << "#a\n#b" << QStringList{"a", "b"};
        // CR LF counts as one unit that is not a plain line feed, so everything after "#a" stays
        // in one tag.
        QTest::newRow("CR LF is one character") << "#a\r\n#b" << QStringList{"a\r\n#b"};
        QTest::newRow("tab does not separate") << "#a\t#b" << QStringList{"a\t#b"};
        QTest::newRow("ideographic space does not separate")
            << QStringLiteral("#a\u3000#b") << QStringList{QStringLiteral("a\u3000#b")};
        QTest::newRow("surrounding blanks") << "  \n#a  \n\n" << QStringList{"a"};
        QTest::newRow("case and later hashes kept") << "读 #PK#PD 好" << QStringList{"PK#PD"};
        // A combining mark joins the # or the space before it, so neither counts as a tag start or
        // a separator.
        QTest::newRow("hash with a combining mark") << QStringLiteral("#\u0301x") << QStringList{};
        QTest::newRow("space with a combining mark") << QStringLiteral("x \u0301#a") << QStringList{};
        QTest::newRow("emoji tag") << QStringLiteral("#\U0001F1E8\U0001F1F3")
                                   << QStringList{QStringLiteral("\U0001F1E8\U0001F1F3")};
    }
    void tags()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, tags);
        Post p;
        p.body = body;
        // tags() returns a std::vector, which is converted so QCOMPARE can match it against the
        // QStringList column.
        const std::vector<QString> derived = p.tags();
        QCOMPARE(QStringList(derived.begin(), derived.end()), tags);
    }

    // Each row holds a fixture, the decode function to try and whether decoding should succeed.
    // Together they show that required keys must be present, nulls are accepted for optional
    // fields, and wrongly typed values are rejected. A failure nested anywhere inside arrays or
    // lists fails the whole decode.
    void strictness_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DecodeCheck>("decode");
        QTest::addColumn<bool>("expected");

        // Posts.
        QTest::newRow("post, minimal") << post("p1") << &decodesQuoted<Post> << true;
        // An explicit null for every optional key decodes like an absent key.
        QTest::newRow("post, optionals null")
            << post("p1", jq(",'media':null,'replies':null,'visibility':null,'reply_to_id':null,'repost_of_id':null,"
                             "'created_at':null"))
            << &decodesQuoted<Post> << true;
        QTest::newRow("post without author")
            << jq("{'id':'p1','body':'b',") + jq(kCounts) + "," + jq(kViewer) + "}" << &decodesQuoted<Post> << false;
        QTest::newRow("post without viewer")
            << jq("{'id':'p1','body':'b',") + jq(kAuthor) + "," + jq(kCounts) + "}" << &decodesQuoted<Post> << false;
        // The counts object needs all four of its keys, and the viewer object needs all three of
        // its keys.
        QTest::newRow("counts without reposts") << jq("{'id':'p1','body':'b',") + jq(kAuthor) + "," + jq(kViewer) +
                                                       jq(",'counts':{'likes':1,'bookmarks':0,'replies':1}}")
                                                << &decodesQuoted<Post> << false;
        QTest::newRow("viewer without bookmarked") << jq("{'id':'p1','body':'b',") + jq(kAuthor) + "," + jq(kCounts) +
                                                          jq(",'viewer':{'liked':true,'reposted':false}}")
                                                   << &decodesQuoted<Post> << false;
        // Replies nest three levels deep without trouble. The next row shows that a missing viewer
        // at the third level still fails the top post.
        QTest::newRow("nested replies") << post("p1",
                                                ",'replies':[" + post("p2", ",'replies':[" + post("p3") + "]") + "]")
                                        << &decodesQuoted<Post> << true;
        QTest::newRow("deep reply without viewer")
            << post("p1", ",'replies':[" +
                              post("p2", ",'replies':[" + jq("{'id':'p3','body':'b',") + jq(kAuthor) + "," +
                                             jq(kCounts) + "}]") +
                              "]")
            << &decodesQuoted<Post> << false;
        QTest::newRow("media without id")
            << post("p1", jq(",'media':[{'url':'https://x/a.jpg'}]")) << &decodesQuoted<Post> << false;
        // A number sent as text is not converted, so the media item fails and takes the post with
        // it.
        QTest::newRow("media size as text")
            << post("p1", jq(",'media':[{'id':'m1','size_bytes':'12'}]")) << &decodesQuoted<Post> << false;
        // A list envelope does not skip a bad item: one incomplete post fails the whole page.
        QTest::newRow("feed page with one bad post")
            << "{'items':[" + post("p1") + "," + jq("{'id':'p2','body':'b'}") + "]}"
            << &decodesQuoted<ListEnvelope<Post>> << false;
        QTest::newRow("interaction") << jq("{'post_id':'p1','kind':'likes','active':true,'count':3}")
                                     << &decodesQuoted<InteractionResult> << true;
        QTest::newRow("interaction without count")
            << jq("{'post_id':'p1','kind':'likes','active':true}") << &decodesQuoted<InteractionResult> << false;

        // Direct messages.
        QTest::newRow("thread, minimal") << jq("{'id':'t1','relationship_state':'pending'}")
                                         << &decodesQuoted<MessageThread> << true;
        QTest::newRow("thread, request null")
            << jq("{'id':'t1','relationship_state':'pending','request':null}") << &decodesQuoted<MessageThread> << true;
        QTest::newRow("request without recipient")
            << jq("{'id':'t1','relationship_state':'pending','request':{'id':'q1','sender_id':'u1','state':'pending'}}")
            << &decodesQuoted<MessageThread> << false;
        QTest::newRow("thread, incomplete last message")
            << jq("{'id':'t1','relationship_state':'active','last_message':{'id':'m1','body':'b'}}")
            << &decodesQuoted<MessageThread> << false;
        // An empty body and a missing thread_id are accepted, but the next two rows show that
        // sender and body must be present. So an empty value and a missing key differ.
        QTest::newRow("message without thread id")
            << jq("{'id':'m1','sender_id':'u1','body':''}") << &decodesQuoted<ChatMessage> << true;
        QTest::newRow("message without sender") << jq("{'id':'m1','body':'b'}") << &decodesQuoted<ChatMessage> << false;
        QTest::newRow("message without body")
            << jq("{'id':'m1','sender_id':'u1'}") << &decodesQuoted<ChatMessage> << false;
        // Both passes over one object can fail the row.
        QTest::newRow("inbox row, unread count as text")
            << "{" + jq(kThreadKeys) + jq(",'unread_count':'2'}") << &decodesQuoted<InboxThread> << false;
        QTest::newRow("inbox row, AI flag as text")
            << "{" + jq(kThreadKeys) + jq(",'is_orvane_ai':'yes'}") << &decodesQuoted<InboxThread> << false;
        QTest::newRow("inbox row, access as list")
            << "{" + jq(kThreadKeys) + jq(",'ai_access':[]}") << &decodesQuoted<InboxThread> << false;
        QTest::newRow("inbox row without relationship state")
            << jq("{'id':'t1','unread_count':2}") << &decodesQuoted<InboxThread> << false;
        // A fractional unread_count is rejected, so the count must be a whole number, and that one
        // bad row fails the whole list.
        QTest::newRow("inbox list with one bad row")
            << "{'items':[{" + jq(kThreadKeys) + "},{" + jq(kThreadKeys) + jq(",'unread_count':1.5}]}")
            << &decodesQuoted<ListEnvelope<InboxThread>> << false;
        QTest::newRow("transcript item, reply state as text")
            << "{" + jq(kMessageKeys) + jq(",'ai_reply':'queued'}") << &decodesQuoted<DMMessage> << false;
        QTest::newRow("transcript item, reply without state")
            << "{" + jq(kMessageKeys) + jq(",'ai_reply':{'reply_id':'m2'}}") << &decodesQuoted<DMMessage> << false;
        // A null ai_reply is accepted, while a text value or a reply without a state is rejected.
        QTest::newRow("transcript item, reply null")
            << "{" + jq(kMessageKeys) + jq(",'ai_reply':null}") << &decodesQuoted<DMMessage> << true;

        // The lesson assistant.
        QTest::newRow("reply, answer only") << jq("{'answer':'β2 激动剂…'}") << &decodesQuoted<AssistantReply> << true;
        QTest::newRow("history, empty") << jq("{'conversation':null,'items':[],'total':0}")
                                        << &decodesQuoted<AssistantHistory> << true;
        // The history needs total, and each stored message needs a citations key even when the
        // list is empty. Citation pages must be text, not a number.
        QTest::newRow("history without total") << jq("{'items':[]}") << &decodesQuoted<AssistantHistory> << false;
        QTest::newRow("stored message, no citations")
            << jq("{'items':[{'id':'s1','role':'user','content':'c','citations':[],'created_at':'x'}],'total':1}")
            << &decodesQuoted<AssistantHistory> << true;
        QTest::newRow("stored message without citations key")
            << jq("{'items':[{'id':'s1','role':'user','content':'c','created_at':'x'}],'total':1}")
            << &decodesQuoted<AssistantHistory> << false;
        QTest::newRow("stored message, citation pages a number")
            << jq("{'items':[{'id':'s1','role':'assistant','content':'c','citations':[{'pages':3}],'created_at':'x'}],'"
                  "total':1}")
            << &decodesQuoted<AssistantHistory> << false;
        QTest::newRow("meta without message id")
            << jq("{'conversation_id':'c1'}") << &decodesQuoted<AssistantStreamMeta> << false;
        // An empty delta string is valid and is not treated as missing.
        QTest::newRow("empty delta") << jq("{'delta':''}") << &decodesQuoted<AssistantStreamDelta> << true;
        // The done event needs citations, even as an empty list.
        QTest::newRow("done without citations")
            << jq("{'id':'a1','conversation_id':'c1'}") << &decodesQuoted<AssistantStreamDone> << false;
        QTest::newRow("done, no citations")
            << jq("{'id':'a1','conversation_id':'c1','citations':[]}") << &decodesQuoted<AssistantStreamDone> << true;

        // The library and uploads.
        QTest::newRow("notebook without content")
            << jq("{'id':'n1','course_id':'c1','title':'药理笔记','version':3,'course':null}")
            << &decodesQuoted<Notebook> << true;
        QTest::newRow("notebook without version")
            << jq("{'id':'n1','course_id':'c1','title':'t'}") << &decodesQuoted<Notebook> << false;
        QTest::newRow("resource, minimal") << resource(kOwner) << &decodesQuoted<SharedResource> << true;
        // A course does not stand in for the required owner.
        QTest::newRow("resource without owner")
            << resource("'course':{'id':'c1','name':'n','code':'c'}") << &decodesQuoted<SharedResource> << false;
        QTest::newRow("resource, size a fraction")
            << jq("{'id':'r1','title':'t','category':'c','file_name':'a.pdf','mime_type':'m','size_bytes':1.5,") +
                   jq(kOwner) + "}"
            << &decodesQuoted<SharedResource> << false;
        // An upload object without headers fails, and so does the resource that carries it.
        QTest::newRow("resource, upload without headers")
            << resource("'owner':{'id':'u1','name':'林','initials':'L'},'upload':{'method':'PUT','url':'https://s/x'}")
            << &decodesQuoted<SharedResource> << false;
        QTest::newRow("presign, no items") << jq("{'group_id':'g1','purpose':'community_image','items':[]}")
                                           << &decodesQuoted<PresignedUpload> << true;
        QTest::newRow("presign item without upload")
            << jq("{'group_id':'g1','purpose':'note_image','items':[{'id':'o1','object_key':'k'}]}")
            << &decodesQuoted<PresignedUpload> << false;
        QTest::newRow("completion without total") << jq("{'items':[]}") << &decodesQuoted<CompletedUploads> << false;
        QTest::newRow("completed item without state")
            << jq("{'items':[{'id':'o1','object_key':'k'}],'total':1}") << &decodesQuoted<CompletedUploads> << false;
        // The download and the signed link are rejected without a lifetime key. The upload
        // instruction below is accepted without one.
        QTest::newRow("download without lifetime")
            << jq("{'resource_id':'r1','state':'clean','download_url':'https://s/x'}")
            << &decodesQuoted<ResourceDownload> << false;
        QTest::newRow("signed link without lifetime")
            << jq("{'url':'https://s/x'}") << &decodesQuoted<SignedObject> << false;
        QTest::newRow("upload instruction without lifetime")
            << jq("{'method':'PUT','url':'https://s/x','headers':{}}") << &decodesQuoted<UploadDescriptor> << true;
        // Header values must be strings; a number fails the whole descriptor.
        QTest::newRow("header value a number")
            << jq("{'method':'PUT','url':'https://s/x','headers':{'Content-Length':3}}")
            << &decodesQuoted<UploadDescriptor> << false;
    }
    void strictness()
    {
        QFETCH(QByteArray, json);
        QFETCH(DecodeCheck, decode);
        QFETCH(bool, expected);
        // Calls the stored function pointer on the fixture and compares the result with the
        // expected flag.
        QCOMPARE(decode(json), expected);
    }

    // replies is an optional list, so it is reached through -> and front(). Equality reaches a
    // viewer flag at the third level.
    void nestedReplies()
    {
        const auto top =
            decodeJson<Post>(post("p1", ",'replies':[" + post("p2", ",'replies':[" + post("p3") + "]") + "]"));
        QCOMPARE(top.replies->front().replies->front().id, QStringLiteral("p3"));
        QCOMPARE(decodeJson<Post>(encodeJson(top)), top);
        auto changed = top;
        changed.replies->front().replies->front().viewer.bookmarked = true;
        QVERIFY(!(changed == top));
    }

    // following is an optional bool. When absent it is not written at all, while false is written
    // as false and survives a round trip, so the two records never compare equal.
    void falseIsNotAbsent()
    {
        const auto absent = decodeJson<CommunityPerson>(fixture("{'id':'u2','name':'周','initials':'Z'}"));
        const auto notFollowing =
            decodeJson<CommunityPerson>(fixture("{'id':'u2','name':'周','initials':'Z','following':false}"));
        QVERIFY(!(absent == notFollowing));
        QVERIFY(!encodeJson(absent).contains("following"));
        QVERIFY(encodeJson(notFollowing).at("following") == Json(false));
        QCOMPARE(decodeJson<CommunityPerson>(encodeJson(notFollowing)), notFollowing);
    }

    void messageThreadEncoding()
    {
        const auto bare =
            decodeJson<MessageThread>(fixture("{'id':'t1','relationship_state':'pending','other_user':null}"));
        // other_user: null decodes as absent, and encoding omits it. The output text holds exactly
        // the two keys, in this order.
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(bare))),
                 jq("{'id':'t1','relationship_state':'pending'}"));

        const auto withRequest = decodeJson<MessageThread>(fixture(
            "{'id':'t1','relationship_state':'pending','request':{'id':'q1','sender_id':'u1','recipient_id':'u2',"
            "'state':'pending'}}"));
        // The request is held inside the thread, so changing its state on the copy makes the two
        // threads unequal.
        auto accepted = withRequest;
        accepted.request->state = QStringLiteral("accepted");
        QVERIFY(!(accepted == withRequest));
        QCOMPARE(decodeJson<MessageThread>(encodeJson(withRequest)), withRequest);
    }

    // The same flat object decodes both the embedded thread and the row's own fields. The row's
    // identity is the thread id.
    void inboxRowReadsOneFlatObject()
    {
        const QByteArray json =
            "{" + jq(kThreadKeys) +
            jq(",'last_message':{'id':'m1','sender_id':'u2','body':'在吗'},'unread_count':2,'is_orvane_ai':false,"
               "'ai_access':{'can_reply':false,'plan_url':'https://x/plan'}}");
        const auto row = decodeJson<InboxThread>(json);
        QCOMPARE(row.thread, decodeJson<MessageThread>(json));
        QCOMPARE(row.identity(), QStringLiteral("t1"));
        QCOMPARE(row.unreadCount, std::optional<qint64>(2));
        QCOMPARE(row.aiAccess->canReply, std::optional<bool>(false));

        // The thread's keys first, then the row's own; absent extras write nothing.
        const Json written = encodeJson(row);
        // Keys are collected in iteration order, so this check holds only if the written Json
        // keeps the order in which keys were added.
        std::vector<std::string> keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.push_back(it.key());
        const std::vector<std::string> expected = {"id",           "relationship_state", "other_user", "last_message",
                                                   "unread_count", "is_orvane_ai",       "ai_access"};
        QCOMPARE(keys, expected);
        QCOMPARE(decodeJson<InboxThread>(written), row);
        // A row holding only the thread writes no unread_count and still differs from the full
        // row, because the missing extras count in equality.
        InboxThread plain;
        plain.thread = row.thread;
        QVERIFY(!encodeJson(plain).contains("unread_count"));
        QVERIFY(!(plain == row));
    }

    // A thread counts as Orvane Intelligence when the flag is true or when the other user's id is
    // exactly "orvane-intelligence". A matching id wins even over an explicit false flag. The id
    // check is case-sensitive, and a null flag with no other user gives false.
    void isOrvaneIntelligence_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("flag null, no other user")
            << jq("{'id':'t1','relationship_state':'active','is_orvane_ai':null}") << false;
        QTest::newRow("flag true") << jq("{'id':'t1','relationship_state':'active','is_orvane_ai':true}") << true;
        QTest::newRow("AI user id") << jq("{'id':'t1','relationship_state':'active','other_user':{'id':'orvane-"
                                          "intelligence','name':'AI','initials':'AI'}}")
                                    << true;
        QTest::newRow("flag false, AI user id")
            << jq("{'id':'t1','relationship_state':'active','is_orvane_ai':false,"
                  "'other_user':{'id':'orvane-intelligence','name':'AI','initials':'AI'}}")
            << true;
        QTest::newRow("id in other case") << jq("{'id':'t1','relationship_state':'active','other_user':{'id':'Orvane-"
                                                "Intelligence','name':'AI','initials':'AI'}}")
                                          << false;
        QTest::newRow("person") << "{" + jq(kThreadKeys) + "}" << false;
    }
    void isOrvaneIntelligence()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(decodeJson<InboxThread>(json).isOrvaneIntelligence(), expected);
    }

    void transcriptItemReadsOneFlatObject()
    {
        // The transcript item reads message keys and its own ai_reply from one object. A failed
        // reply keeps its error_code.
        const QByteArray json = "{" + jq(kMessageKeys) +
                                jq(",'thread_id':'t1','ai_reply':{'state':'failed','error_code':'credits_exhausted'}}");
        const auto item = decodeJson<DMMessage>(json);
        QCOMPARE(item.message, decodeJson<ChatMessage>(json));
        QCOMPARE(item.identity(), QStringLiteral("m1"));
        QCOMPARE(item.aiReply->errorCode, std::optional<QString>(QStringLiteral("credits_exhausted")));
        // Without an ai_reply key the item's aiReply stays empty.
        QVERIFY(!decodeJson<DMMessage>("{" + jq(kMessageKeys) + "}").aiReply);
        // Checks at compile time that the coding::DecodeOnly concept holds for DMMessage.
        static_assert(coding::DecodeOnly<DMMessage>);
    }

    // A profile reads every key it knows; its programme line leaves out what is absent or empty.
    void profile_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("programmeLine");
        QTest::newRow("both") << jq(",'program':'药学','year_label':'大三'") << QStringLiteral("药学 · 大三");
        QTest::newRow("empty year") << jq(",'program':'药学','year_label':''") << QStringLiteral("药学");
        QTest::newRow("year alone") << jq(",'program':null,'year_label':'大三'") << QStringLiteral("大三");
        QTest::newRow("neither") << QByteArray() << QString();
        QTest::newRow("both empty") << jq(",'program':'','year_label':''") << QString();
    }
    void profile()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, programmeLine);
        // extra is inserted before the closing brace, so it must start with a comma. The empty
        // "neither" row leaves only the required keys.
        const auto person = decodeJson<DMProfile>(jq("{'id':'u2','name':'周','initials':'Z'") + extra + "}");
        QCOMPARE(person.programmeLine(), programmeLine);
    }

    void profileKeys()
    {
        const auto person = decodeJson<DMProfile>(fixture(
            "{'id':'u2','name':'周','initials':'Z','avatar_url':'https://a/b.png','bio':'你好','following':false,"
            "'blocked':true,'followers_count':3,'following_count':0}"));
        QCOMPARE(person.avatarUrl, QStringLiteral("https://a/b.png"));
        QCOMPARE(person.bio, QStringLiteral("你好"));
        QCOMPARE(person.following, false);
        QCOMPARE(person.blocked, true);
        QCOMPARE(person.followersCount, 3);
        QCOMPARE(person.followingCount, 0);
        // A profile without initials is rejected, and so is one whose followers_count is sent as
        // text.
        QVERIFY(!tryDecode<DMProfile>(parseJson(jq("{'id':'u2','name':'周'}"))));
        QVERIFY(!tryDecode<DMProfile>(parseJson(jq("{'id':'u2','name':'周','initials':'Z','followers_count':'3'}"))));
        static_assert(coding::DecodeOnly<DMProfile>);
    }

    void assistantRecords()
    {
        // A citation with no keys equals one whose label is null. A pages value makes it differ.
        const auto empty = decodeJson<AssistantReply::Citation>(fixture("{}"));
        QCOMPARE(empty, decodeJson<AssistantReply::Citation>(fixture("{'label':null}")));
        QVERIFY(!(empty == decodeJson<AssistantReply::Citation>(fixture("{'pages':'3'}"))));

        const auto reply = decodeJson<AssistantReply>(fixture("{'answer':'a'}"));
        QVERIFY(!reply.id && !reply.citations && !reply.suggestions && !reply.model);
        // A reply with only an answer encodes back to exactly that one key, since absent optionals
        // are not written.
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(reply))), jq("{'answer':'a'}"));
        QCOMPARE(decodeJson<AssistantStreamDelta>(fixture("{'delta':''}")).delta, QString(""));
    }

    void uploadHeadersKeepTheirNames()
    {
        // Header names keep their exact case, and an absent expires_in is not written back.
        const auto upload = decodeJson<UploadDescriptor>(fixture(
            "{'method':'PUT','url':'https://s/x','headers':{'Content-Type':'image/jpeg','x-amz-acl':'private'}}"));
        QCOMPARE(upload.headers.at(QStringLiteral("Content-Type")), QStringLiteral("image/jpeg"));
        QCOMPARE(upload.headers.at(QStringLiteral("x-amz-acl")), QStringLiteral("private"));
        const Json written = encodeJson(upload);
        QVERIFY(written.at("headers").contains("Content-Type"));
        QVERIFY(written.at("headers").contains("x-amz-acl"));
        QVERIFY(!written.contains("expires_in"));
        QVERIFY(decodeJson<UploadDescriptor>(fixture("{'method':'PUT','url':'u','headers':{}}")).headers.empty());

        const auto created =
            decodeJson<SharedResource>(resource("'owner':{'id':'u1','name':'林','initials':'L'},'upload':{'method':'"
                                                "PUT','url':'https://s/x','headers':{}}"));
        QCOMPARE(created.upload->method, QStringLiteral("PUT"));
        // The copy's upload is changed on its own, since the comparison shows the original did not
        // change with it.
        auto other = created;
        other.upload->headers[QStringLiteral("Content-Type")] = QStringLiteral("application/pdf");
        QVERIFY(!(other == created));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestCommunityRecords)
#include "tst_communityrecords.moc"

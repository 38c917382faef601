/*
 * Checks the community's own post calls with the shared endpoint harness. `endpoints_data` builds
 * one row per call, holding the request, its method, its path and its expected JSON body, and
 * `endpoints` checks each row. `refusedPathIds_data` lists the calls that put an id into the path,
 * so that `checkRefusedId` can confirm the local service turns away a bad id.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/community/CommunityPostAPI.h"

#include <QTest>

using namespace ServiceCalls;

// The community's own post calls, checked like the shared ones in tests/network.
class TestCommunityPostAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        using namespace CommunityPostAPI;
        // A photo without a motion part has no "motion_id"; the post names no reply target.
        const std::vector<OrvaneAPI::PostMediaBody> media{{QStringLiteral("i1"), std::nullopt, QStringLiteral("图")},
                                                          {QStringLiteral("i2"), QStringLiteral("m2"), QString()}};
        // The first media item has no motion part, so its expected object has no motion_id key.
        // The second has one but no alt text, so it is sent with an empty alt.
        endpointRow("createPost: followers",
                    Endpoints::createPost(QStringLiteral("hi"), QStringLiteral("followers"), media), "POST",
                    QStringLiteral("posts"),
                    "{'body':'hi','visibility':'followers','media':[{'id':'i1','alt':'图'},"
                    "{'id':'i2','alt':'','motion_id':'m2'}]}");
        // The expected path is built from the pattern by withId, using the same hostileId that
        // deletePost receives.
        endpointRow("deletePost", Endpoints::deletePost(hostileId), "DELETE", withId("posts/{id}"));
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        refusedIdRows({{"deletePost", [](const QString &id) { await(CommunityPostAPI::deletePost(id)); }}});
    }
    void refusedPathIds() { checkRefusedId(*service); }
};

ORVANE_TEST_GUILESS_MAIN(TestCommunityPostAPI)
#include "tst_communitypostapi.moc"

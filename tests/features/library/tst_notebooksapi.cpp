/*
 * Checks the notebook service calls against a signed-in test service, using the shared table
 * helpers from ServiceCalls and StudyServiceTest. Each _data slot fills a table, and the paired
 * slot runs one shared check over every row. The checks cover endpoint shape, refused path ids,
 * round trips through injected faults, and answers from the seeded data.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/library/NotebooksAPI.h"

#include <QTest>

using namespace ServiceCalls;
using namespace NotebooksAPI;

namespace {

// What the PDF fault below sends, as bytes: UTF-8 text with a NUL inside.
const char pdfBytes[] = "%PDF-1.7\n%\xc3\xa2\xc3\xa3\r\n\0end";

} // namespace

// The notebooks' own calls, checked like the shared ones in tests/network.
class TestNotebooksAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        endpointRow("notebooks", Endpoints::notebooks(), "GET", "notebooks");
        endpointRow("notebook", Endpoints::notebook(hostileId), "GET", withId("courses/{id}/notebook"));
        // saveNotebook sends the HTML as content_html and the version the edit was based on, here
        // 7, as expected_version.
        endpointRow("saveNotebook", Endpoints::saveNotebook(hostileId, QStringLiteral("<p>x</p>"), 7), "PUT",
                    withId("courses/{id}/notebook"), "{'content_html':'<p>x</p>','expected_version':7}");
        endpointRow("notebookPDF", Endpoints::notebookPDF(hostileId), "GET", withId("courses/{id}/notebook.pdf"));
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        // Only the three calls with a course id in their path get a row; notebooks takes no id.
        refusedIdRows({
            {"notebook", [](const QString &id) { await(notebook(id)); }},
            {"saveNotebook", [](const QString &id) { await(saveNotebook(id, QStringLiteral("<p/>"), 1)); }},
            {"notebookPDF", [](const QString &id) { await(notebookPDF(id)); }},
        });
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void roundTrips_data()
    {
        roundTripColumns();
        // The fault body is the JSON-escaped form of the same bytes. Comparing hex strings shows
        // that every byte, including the inner NUL, arrives unchanged. Subtracting one from sizeof
        // drops the literal's own terminating NUL.
        QTest::newRow("notebook PDF: bytes unchanged")
            << rawFault("GET", "courses/*", 200, "%PDF-1.7\\n%\\u00e2\\u00e3\\r\\n\\u0000end")
            << Call([] { return QString::fromLatin1(await(NotebooksAPI::notebookPDF(QStringLiteral("c1"))).toHex()); })
            << QString::fromLatin1(QByteArray(pdfBytes, sizeof(pdfBytes) - 1).toHex()) << "GET"
            << "courses/c1/notebook.pdf"
            << "" << false;
        // An empty 200 body must give an empty byte array, so its size reads "0".
        QTest::newRow("notebook PDF: empty body")
            << rawFault("GET", "courses/*", 200, "")
            << Call([] { return QString::number(await(NotebooksAPI::notebookPDF(QStringLiteral("c1"))).size()); })
            << "0"
            << "GET"
            << "courses/c1/notebook.pdf"
            << "" << false;
        // The last column is true only in this row, where the expected value is the server's 409
        // text rather than a result.
        QTest::newRow("notebook save: conflict reaches the caller")
            << fault("PUT", "courses/*", 409, "{'detail':'notebook_version_conflict'}") << Call([] {
                   return await(NotebooksAPI::saveNotebook(QStringLiteral("c1"), QStringLiteral("<p/>"), 3)).id;
               })
            << "server 409 notebook_version_conflict"
            << "PUT"
            << "courses/c1/notebook"
            << "" << true;
    }
    void roundTrips() { checkRoundTrip(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        seededRow("notebooks", "7", [] { return QString::number(await(notebooks()).size()); });
        seededRow("notebook", "7",
                  [] { return QString::number(await(notebook(QStringLiteral("c_pharmacology"))).version); });
        // Saving at the seeded version 7 answers with version 8.
        seededRow("saveNotebook", "8", [] {
            return QString::number(
                await(saveNotebook(QStringLiteral("c_pharmacology"), QStringLiteral("<p>新笔记</p>"), 7)).version);
        });
        // Only the first five bytes, the PDF signature, are compared.
        seededRow("notebookPDF", "%PDF-",
                  [] { return QString::fromLatin1(await(notebookPDF(QStringLiteral("c_pharmacology"))).left(5)); });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestNotebooksAPI)
#include "tst_notebooksapi.moc"

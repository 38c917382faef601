/*
 * Checks the notebook page's static helpers and its script controller without a web view.
 * NotebookPage builds the HTML document, its content security policy, JavaScript string literals
 * and the scripts that call window.orvane. It also rewrites stored notebook HTML: it drops image
 * sources, lists object keys, escapes image fragments and names PDFs. NotebookWebController is
 * driven through evaluate, attach and detach to show that scripts given before a runner exists run
 * in order once one is attached.
 */
#include "common/TestMain.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The page's text and its bridge, without a web view.
class TestNotebookPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The notes go in once the page has loaded: the document itself ends with the empty body.
    void documentHoldsNoNotes()
    {
        // The head is built from the storage host alone. The document must equal that head plus
        // the closing tags, so no note text is baked into the page.
        const QString head = NotebookPage::head(QStringLiteral("storage.example.edu"));
        QVERIFY(head.startsWith(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">\n")));
        // Not editable until the notes are in.
        QVERIFY(head.endsWith(QStringLiteral("<body spellcheck=\"true\">")));
        QCOMPARE(NotebookPage::document(QStringLiteral("storage.example.edu")),
                 head + QStringLiteral("</body></html>"));
    }

    // No script of the document runs; only the app's own, which no policy of the page stops.
    void policyRunsNoScriptOfThePage_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("images");
        QTest::newRow("https store") << "storage.example.edu"
                                     << "img-src https: data:;";
        QTest::newRow("store on this machine") << "127.0.0.1"
                                               << "img-src https: data: http://127.0.0.1:*;";
    }
    void policyRunsNoScriptOfThePage()
    {
        QFETCH(QString, storage);
        QFETCH(QString, images);
        const QString policy = NotebookPage::contentSecurityPolicy(storage);
        QVERIFY(policy.startsWith(QStringLiteral("default-src 'none'; ")));
        QVERIFY2(policy.contains(images), qPrintable(policy));
        QVERIFY(policy.endsWith(QStringLiteral("script-src 'none'")));
        // The exact policy string must sit inside a quoted content attribute of the head, so the
        // page carries what contentSecurityPolicy returns.
        QVERIFY(NotebookPage::head(storage).contains(QStringLiteral("content=\"") + policy + u'"'));
    }

    void jsRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" and 'bye' \\ end");
        QTest::newRow("closing script") << QStringLiteral("</script><script>alert(1)</script>");
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c\nd");
        QTest::newRow("Chinese") << QStringLiteral("药理学：半衰期 t½");
        QTest::newRow("empty") << QString();
    }
    void jsRoundTrips()
    {
        QFETCH(QString, text);
        // Every case must give a double-quoted literal that has no "</", no U+2028 and no U+2029,
        // yet still decodes to the original text.
        const QString literal = NotebookPage::js(text);
        QVERIFY(literal.startsWith(u'"') && literal.endsWith(u'"'));
        QVERIFY(!literal.contains(QStringLiteral("</")));
        QVERIFY(!literal.contains(QChar(0x2028)) && !literal.contains(QChar(0x2029)));
        // QJsonDocument::fromJson accepts only an array or an object at the top level, so the
        // literal is wrapped in brackets. Parsing it as JSON then shows it is a valid string
        // literal.
        const QJsonDocument parsed = QJsonDocument::fromJson((u'[' + literal + u']').toUtf8());
        QCOMPARE(parsed.array().at(0).toString(), text);
    }

    void scriptsEmbedTheirTexts()
    {
        QCOMPARE(NotebookPage::commandScript(QStringLiteral("bold")),
                 QStringLiteral("window.orvane.command(\"bold\", null);"));
        QCOMPARE(NotebookPage::blockScript(QStringLiteral("h2")),
                 QStringLiteral("window.orvane.command(\"formatBlock\", \"h2\");"));
        // Quotes become \" and "</" becomes "<\/". The version 3 follows the HTML as a bare
        // number.
        QCOMPARE(NotebookPage::bodyReplacementScript(QStringLiteral("<p>\"v8\"</p>"), 3),
                 QStringLiteral("window.orvane.replaceBody(\"<p>\\\"v8\\\"<\\/p>\", 3);"));
    }

    void canonicalForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        // Only the src of images that carry data-object-key is dropped. Attribute names match in
        // any case, with either quote and with spaces around "=", and every src on such a tag
        // goes. Data-src, srcset and keyless images stay as stored.
        QTest::newRow("key image loses its src")
            << R"(<p>a</p><img src="https://s/x?sig=1" data-object-key="notes/a.jpg" alt="细胞"><p>b</p>)"
            << R"(<p>a</p><img data-object-key="notes/a.jpg" alt="细胞"><p>b</p>)";
        QTest::newRow("upper case, single quotes") << R"(<IMG SRC='https://s/x' DATA-OBJECT-KEY='k1' ALT='x'>)"
                                                   << R"(<IMG DATA-OBJECT-KEY='k1' ALT='x'>)";
        QTest::newRow("two src attributes") << R"(<img src="a" data-object-key="k" src = 'b' alt="">)"
                                            << R"(<img data-object-key="k" alt="">)";
        QTest::newRow("data-src and srcset stay") << R"(<img data-src="a" srcset="b 2x" src="c" data-object-key="k">)"
                                                  << R"(<img data-src="a" srcset="b 2x" data-object-key="k">)";
        QTest::newRow("keyless image keeps its src") << R"(<img src="https://elsewhere/x.png" alt="y">)"
                                                     << R"(<img src="https://elsewhere/x.png" alt="y">)";
        QTest::newRow("two images, each its own")
            << R"(<img src="1" data-object-key="a"><img src="2"><img src="3" data-object-key="b">)"
            << R"(<img data-object-key="a"><img src="2"><img data-object-key="b">)";
    }
    void canonicalForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        QCOMPARE(NotebookPage::canonicalHtml(stored), saved);
    }

    void objectKeys_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("same key twice, once")
            << R"(<img data-object-key="k1"><img data-object-key='k2'><img data-object-key="k1">)"
            << QStringList{"k1", "k2"};
        QTest::newRow("upper-case attribute is not read") << R"(<IMG DATA-OBJECT-KEY="k9">)" << QStringList{};
        QTest::newRow("outside an image too") << R"(<p>data-object-key="k3"</p>)" << QStringList{"k3"};
    }
    void objectKeys()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, keys);
        // Each key comes back once, in first-seen order, read from the lower-case attribute
        // wherever it appears in the text, inside an image or not.
        QCOMPARE(NotebookPage::objectKeys(html), keys);
    }

    // "&" first, so a name that already holds an entity keeps its four characters.
    void imageFragmentEscapesAmpersandFirst()
    {
        // The "&" in the URL becomes "&amp;", the quote in the key becomes "&quot;", and the alt
        // "A&amp;B" becomes "A&amp;amp;B". The image is followed by an empty paragraph.
        QCOMPARE(NotebookPage::imageFragment(QStringLiteral("https://s/a?x=1&y=2"), QStringLiteral("notes/k\"1"),
                                             QStringLiteral("A&amp;B \"<>\"")),
                 QStringLiteral("<img src=\"https://s/a?x=1&amp;y=2\" data-object-key=\"notes/k&quot;1\" "
                                "alt=\"A&amp;amp;B &quot;&lt;&gt;&quot;\"><p><br></p>"));
    }

    void scriptsWaitForThePageInOrder()
    {
        NotebookWebController controller;
        QStringList ran;
        // No runner is attached yet, so both scripts wait in the controller.
        controller.evaluate(QStringLiteral("one"));
        controller.evaluate(QStringLiteral("two"));
        QVERIFY(ran.isEmpty());
        // Attaching runs the waiting scripts at once, in the order they were given.
        controller.attach([&ran](const QString &script) { ran << script; });
        QCOMPARE(ran, (QStringList{"one", "two"}));
        controller.evaluate(QStringLiteral("three"));
        QCOMPARE(ran, (QStringList{"one", "two", "three"}));
        controller.detach();
        // After detach the script does not reach the old runner, so ran stays at three.
        controller.evaluate(QStringLiteral("four"));
        QCOMPARE(ran.size(), 3);
    }

    void pdfNameHasNoFolders()
    {
        // "/" and ":" both become "-" and ".pdf" is appended, so "2024/25: 笔记" gives "2024-25-
        // 笔记.pdf" with no folder separator left.
        QCOMPARE(NotebookPage::pdfFileName(QStringLiteral("药理学 2024/25: 笔记")),
                 QStringLiteral("药理学 2024-25- 笔记.pdf"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestNotebookPage)
#include "tst_notebookpage.moc"

#include "common/TestMain.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadableBody.h"
#include "design/LoadingState.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(LoadableBody::Phase)

namespace {

using Numbers = QList<int>;

// One published state, written "idle", "loading", "failed:<message>" or "loaded:<n>,<n>,…"
// ("loaded:" is an empty list).
Loadable<Numbers> stateOf(const QString &text)
{
    if (text == QStringLiteral("idle"))
        return Loadable<Numbers>::idle();
    if (text == QStringLiteral("loading"))
        return Loadable<Numbers>::loading();
    if (text.startsWith(QStringLiteral("failed:")))
        return Loadable<Numbers>::failed(text.mid(7));
    Numbers numbers;
    for (const QString &part : text.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.toInt();
    return Loadable<Numbers>::loaded(numbers);
}

QString joined(const Numbers &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestLoadableBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A screen's body through a run of published states: the phase on show, what it says, how
    // often the content was built and drawn, and that only the phase on show is left in the tree.
    void followsTheState_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<LoadableBody::Phase>("phase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("builds");
        QTest::addColumn<int>("renders");
        using P = LoadableBody::Phase;
        QTest::newRow("idle") << QStringList{"idle"} << P::Loading << "正在读取…" << 0 << 0;
        QTest::newRow("loading") << QStringList{"loading"} << P::Loading << "正在读取…" << 0 << 0;
        QTest::newRow("failed") << QStringList{"failed:网络不可用"} << P::Failed << "网络不可用" << 0 << 0;
        QTest::newRow("failed again, new text")
            << QStringList{"failed:网络不可用", "failed:服务暂不可用"} << P::Failed << "服务暂不可用" << 0 << 0;
        QTest::newRow("empty") << QStringList{"loaded:"} << P::Empty << "还没有内容" << 0 << 0;
        QTest::newRow("loaded") << QStringList{"loaded:1,2"} << P::Content << "1 2" << 1 << 1;
        QTest::newRow("unchanged reload") << QStringList{"loaded:1,2", "loaded:1,2"} << P::Content << "1 2" << 1 << 1;
        QTest::newRow("changed reload") << QStringList{"loaded:1", "loaded:1,2"} << P::Content << "1 2" << 1 << 2;
        QTest::newRow("content left and back")
            << QStringList{"loaded:1", "failed:网络不可用", "loaded:1"} << P::Content << "1" << 2 << 2;
        QTest::newRow("emptied") << QStringList{"loaded:1", "loaded:"} << P::Empty << "还没有内容" << 1 << 1;
    }

    void followsTheState()
    {
        QFETCH(QStringList, states);
        QFETCH(LoadableBody::Phase, phase);
        QFETCH(QString, text);
        QFETCH(int, builds);
        QFETCH(int, renders);

        int built = 0;
        int rendered = 0;
        int retries = 0;
        QLabel *content = nullptr;
        LoadableBody body(
            QStringLiteral("正在读取…"), [&retries] { ++retries; },
            [&] {
                ++built;
                return content = new QLabel;
            });
        body.setEmpty(QStringLiteral("还没有内容"), QStringLiteral("稍后再来。"),
                      [] { return new QPushButton(QStringLiteral("去上课")); });
        body.show();
        for (const QString &each : states) {
            const Loadable<Numbers> state = stateOf(each);
            if (const Numbers *numbers = body.show(state, [](const Numbers &n) { return n.isEmpty(); })) {
                if (body.needsRender(*numbers)) {
                    ++rendered;
                    content->setText(joined(*numbers));
                }
            }
        }

        QCOMPARE(body.phase(), phase);
        QCOMPARE(built, builds);
        QCOMPARE(rendered, renders);
        // One phase widget in the tree, the others gone with the phases they belonged to.
        QCOMPARE(body.findChildren<LoadingState *>().size(), phase == LoadableBody::Phase::Loading ? 1 : 0);
        QCOMPARE(body.findChildren<ErrorState *>().size(), phase == LoadableBody::Phase::Failed ? 1 : 0);
        QCOMPARE(body.findChildren<EmptyState *>().size(), phase == LoadableBody::Phase::Empty ? 1 : 0);
        QCOMPARE(body.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(),
                 phase == LoadableBody::Phase::Content ? 1 : 0);
        switch (phase) {
        case LoadableBody::Phase::Loading:
            QVERIFY(body.loadingState()->isVisible());
            QCOMPARE(body.loadingState()->label()->text(), text);
            break;
        case LoadableBody::Phase::Failed:
            QVERIFY(body.errorState()->isVisible());
            QCOMPARE(body.errorState()->messageLabel()->text(), text);
            QTest::mouseClick(body.errorState()->retryButton(), Qt::LeftButton);
            QCOMPARE(retries, 1);
            break;
        case LoadableBody::Phase::Empty:
            QVERIFY(body.emptyState()->isVisible());
            QCOMPARE(body.emptyState()->titleLabel()->text(), text);
            QCOMPARE(body.findChild<QPushButton *>()->text(), QStringLiteral("去上课"));
            break;
        case LoadableBody::Phase::Content:
            QCOMPARE(body.content(), static_cast<QWidget *>(content));
            QVERIFY(content->isVisible());
            QCOMPARE(content->text(), text);
            break;
        }
    }

    // An empty view on show follows the texts set after it came (a filter chosen or cleared on an
    // empty list): the new title and detail show, and the button under it comes or goes with them.
    void emptyFollowsItsTexts_data()
    {
        QTest::addColumn<bool>("buttonBefore");
        QTest::addColumn<bool>("buttonAfter");
        QTest::newRow("no button, then none") << false << false;
        QTest::newRow("no button, then one") << false << true;
        QTest::newRow("a button, then none") << true << false;
        QTest::newRow("a button, then another") << true << true;
    }

    void emptyFollowsItsTexts()
    {
        QFETCH(bool, buttonBefore);
        QFETCH(bool, buttonAfter);
        const auto button = [](const QString &text) -> std::function<QWidget *()> {
            return [text] { return new QPushButton(text); };
        };

        LoadableBody body(QStringLiteral("正在读取…"), {});
        body.show();
        body.setEmpty(QStringLiteral("你还没有收藏动态"), QString(),
                      buttonBefore ? button(QStringLiteral("去逛逛")) : std::function<QWidget *()>());
        const Loadable<Numbers> empty = Loadable<Numbers>::loaded({});
        const auto isEmpty = [](const Numbers &n) { return n.isEmpty(); };
        QVERIFY(!body.show(empty, isEmpty));
        QPushButton *first = body.findChild<QPushButton *>();

        body.setEmpty(QStringLiteral("没有匹配的动态"), QStringLiteral("换个关键词试试。"),
                      buttonAfter ? button(QStringLiteral("清除筛选")) : std::function<QWidget *()>());
        QVERIFY(!body.show(empty, isEmpty));

        QCOMPARE(body.phase(), LoadableBody::Phase::Empty);
        QCOMPARE(body.findChildren<EmptyState *>().size(), 1);
        QCOMPARE(body.emptyState()->titleLabel()->text(), QStringLiteral("没有匹配的动态"));
        QCOMPARE(body.emptyState()->detailLabel()->text(), QStringLiteral("换个关键词试试。"));
        QVERIFY(body.emptyState()->detailLabel()->isVisible());
        QList<QPushButton *> buttons;
        for (QPushButton *each : body.findChildren<QPushButton *>()) {
            if (each->parent())
                buttons << each;
        }
        // A button that is to go is out of the tree at once (deleted from the event loop).
        QCOMPARE(buttons.size(), buttonAfter ? 1 : 0);
        if (buttonAfter) {
            QVERIFY(buttons.first()->isVisible());
            // Kept while one is wanted before and after, so a focused button keeps its focus.
            if (buttonBefore)
                QCOMPARE(buttons.first(), first);
            else
                QCOMPARE(buttons.first()->text(), QStringLiteral("清除筛选"));
        }
    }

    // Drawn whole, the content keeps its holder and swaps the page inside at once: the new page
    // is on show before the event loop runs, and the old one is out of the tree.
    void renderContentSwapsThePageAtOnce()
    {
        LoadableBody body(QStringLiteral("正在读取…"), {});
        body.show();
        const Loadable<Numbers> loaded = Loadable<Numbers>::loaded({1});
        QVERIFY(body.show(loaded));
        const auto draw = [&body](const QString &text) {
            QLabel *label = nullptr;
            body.renderContent([&](QVBoxLayout *column) { column->addWidget(label = new QLabel(text)); });
            return label;
        };
        QWidget *holder = body.content();
        QLabel *first = draw(QStringLiteral("一"));
        QVERIFY(first->isVisible());
        QLabel *second = draw(QStringLiteral("二"));
        QCOMPARE(body.content(), holder);
        QVERIFY(second->isVisible());
        QVERIFY(holder->findChildren<QLabel *>() == QList<QLabel *>{second});
    }
};

ORVANE_TEST_MAIN(TestLoadableBody)
#include "tst_loadablebody.moc"

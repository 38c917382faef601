/*
 * Drives KeyedColumn::setRows through pairs of row lists and checks how it reconciles the second
 * list with the first by key. Each case shows a first list of QLineEdit rows, selects their text,
 * focuses the first row, then shows a second list while the make and update callbacks record the
 * keys they were called for. The test then checks the keys and on-screen order, that kept rows are
 * the same widgets with selection and focus intact, and that rows of vanished keys are hidden and
 * later deleted. Every case runs once in a plain column and once under an AdaptiveGridLayout, with
 * a trailing label that must stay last.
 */
#include "common/TestMain.h"
#include "design/KeyedColumn.h"
#include "design/layout/AdaptiveGridLayout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// One row's data: a token of a case's list. "b'" is the row of key b with another text.
struct Item
{
    QString key;
    QString text;
    bool operator==(const Item &) const = default;
};

// Splits on spaces, skipping empty tokens, and strips every apostrophe for the key while the text
// keeps the whole token: "b'" gives key b and text b'. An empty string gives no items.
std::vector<Item> itemsOf(const QString &list)
{
    std::vector<Item> items;
    for (const QString &token : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString key = token;
        key.remove(QLatin1Char('\''));
        items.push_back(Item{key, token});
    }
    return items;
}

// Keys in order of first appearance with repeats dropped: "a b a'" gives a, b. This is the order
// the column is expected to report and show.
QStringList keysOf(const QString &list)
{
    QStringList keys;
    for (const Item &item : itemsOf(list)) {
        if (!keys.contains(item.key))
            keys << item.key;
    }
    return keys;
}

// What the student sees: the names of the column's shown widgets, read as text runs, row by row
// and each row from the leading edge.
QStringList shownOrder(QWidget *column)
{
    // Hidden children are skipped, so a removed row that is still waiting for deletion does not
    // count.
    QList<QWidget *> shown;
    for (QWidget *child : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            shown << child;
    }
    // Sorted by y first and x second, so grid cells that share a row read left to right.
    std::sort(shown.begin(), shown.end(),
              [](QWidget *a, QWidget *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    QStringList names;
    for (QWidget *widget : shown)
        names << widget->objectName();
    return names;
}

} // namespace

class TestKeyedColumn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reload_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("updated");
        const struct
        {
            const char *name;
            const char *before;
            const char *after;
            const char *made;
            const char *updated;
        } cases[] = {
            {"an unchanged reload touches no row", "a b c", "a b c", "", ""},
            {"the rows follow the new order", "a b c", "c a b", "", ""},
            {"a gone key's row goes", "a b c", "a c", "", ""},
            {"a new key is made in its place", "a c", "a b c", "b", ""},
            {"a changed row is updated in place", "a b c", "a b' c", "", "b"},
            {"all at once", "a b c d", "d x b' a", "x", "b"},
            {"a repeated key is left out", "a b", "a b a'", "", ""},
        };
        // Each case is added twice, once per layout, and the row name gets a "grid" or "column"
        // suffix so names stay distinct.
        for (bool grid : {false, true}) {
            for (const auto &each : cases) {
                QTest::addRow("%s, %s", each.name, grid ? "grid" : "column")
                    << grid << QString::fromLatin1(each.before) << QString::fromLatin1(each.after)
                    << QString::fromLatin1(each.made) << QString::fromLatin1(each.updated);
            }
        }
    }

    // Every row of the first list has its text selected and the first row has the focus; after
    // the second list, each kept row is the same widget, still selected unless its data changed,
    // and the focus has stayed.
    void reload()
    {
        QFETCH(bool, grid);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, made);
        QFETCH(QString, updated);

        QWidget window;
        auto *windowLayout = new QVBoxLayout(&window);
        auto *column = grid ? new KeyedColumn(new AdaptiveGridLayout(60, 80, 4)) : new KeyedColumn(4);
        windowLayout->addWidget(column);
        windowLayout->addStretch(1);
        // The trailing widget is added before any rows exist; the expected order still puts it
        // after every row key.
        auto *tail = new QLabel(QStringLiteral("tail"));
        tail->setObjectName(QStringLiteral("tail"));
        column->addTrailing(tail);

        QStringList madeKeys;
        QStringList updatedKeys;
        // The key function reads Item::key; the maker names each new QLineEdit after its key so
        // shownOrder reports keys, and the updater only resets the text.
        auto showList = [&](const QString &list) {
            column->setRows(
                itemsOf(list), [](const Item &item) { return item.key; },
                [&](const Item &item) {
                    madeKeys << item.key;
                    auto *row = new QLineEdit(item.text);
                    row->setObjectName(item.key);
                    return row;
                },
                [&](QLineEdit *row, const Item &item) {
                    updatedKeys << item.key;
                    row->setText(item.text);
                });
        };

        showList(before);
        window.resize(300, 400);
        window.show();
        // The window must be active before setFocus can give a line edit real focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // QPointer turns null once a row is deleted, which the gone-key checks at the end rely on.
        std::map<QString, QPointer<QLineEdit>> first;
        for (QLineEdit *row : column->rowsAs<QLineEdit>()) {
            row->selectAll();
            first[row->objectName()] = row;
        }
        QLineEdit *focused = column->rowsAs<QLineEdit>().front();
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());

        // Only madeKeys is cleared; updatedKeys keeps whatever the first load recorded, so the
        // expected update list also asserts that the first load called the updater for no key.
        madeKeys.clear();
        showList(after);
        // In "all at once", before a b c d and after d x b' a: only x is made, b is updated for
        // its changed text, and c goes.
        QCOMPARE(madeKeys, made.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QCOMPARE(updatedKeys, updated.split(QLatin1Char(' '), Qt::SkipEmptyParts));

        const QStringList keys = keysOf(after);
        QCOMPARE(column->keys(), keys);
        // Positions come from the layout, which may settle later, so the order is polled until it
        // matches.
        QTRY_COMPARE(shownOrder(column), keys + QStringList{QStringLiteral("tail")});
        const std::vector<Item> shown = itemsOf(after);
        for (const QString &key : keys) {
            const Item item =
                *std::find_if(shown.begin(), shown.end(), [&](const Item &each) { return each.key == key; });
            auto *row = qobject_cast<QLineEdit *>(column->row(key));
            QVERIFY(row);
            QCOMPARE(row->text(), item.text); // a repeated key's first item
            // A key absent from the first list was made fresh, so there is no earlier widget to
            // compare with.
            const auto kept = first.find(item.key);
            if (kept == first.end())
                continue;
            QCOMPARE(row, kept->second.data());
            // Only rows the updater left alone are required to keep their selection.
            if (!updatedKeys.contains(item.key))
                QVERIFY2(row->hasSelectedText(), qPrintable(item.key));
        }
        // The focus check applies only when the first row's key survives the second list.
        if (keys.contains(focused->objectName()))
            QVERIFY(focused->hasFocus());

        for (const QString &gone : keysOf(before)) {
            if (keys.contains(gone))
                continue;
            // A gone row must be out of sight at once, either already deleted or hidden, before
            // the event loop runs.
            QVERIFY(!first[gone] || first[gone]->isHidden());
            QTRY_VERIFY(!first[gone]); // deleted from the event loop
        }
    }
};

ORVANE_TEST_MAIN(TestKeyedColumn)
#include "tst_keyedcolumn.moc"

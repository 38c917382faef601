#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <any>
#include <concepts>
#include <type_traits>
#include <vector>

class ItemListLayout;
class QBoxLayout;

// A list of rows kept by key across updates. A row whose key stays keeps its widget, and with it
// the pointer's hover, the focus and any selected text; the row is updated in place, and only when
// its data differs from what it last showed, so a reload that changes nothing touches no widget.
// A new key gets a new row at its place in the new order, a gone key's row goes, and the rows
// follow the new order. Rows are laid out top to bottom, or by a width-driven layout such as
// AdaptiveGridLayout (the grid form); trailing widgets stay behind the rows whatever they become.
//
// When to use it, and when not: it is for lists of up to a few hundred rows whose rows are real
// widgets the student works in (selects text, tabs through, hovers), such as a course's lessons,
// the course grid, a conversation's messages or a settings list, updated by polls and reloads.
// Each row costs a widget tree, and a reload costs a pass over the keys and a comparison of each
// row's data. A long uniform list (a feed of 1,000 posts, an inbox, notifications) is the border:
// it may start here while it stays within a few hundred rows and a reload stays well inside a frame,
// but beyond a few hundred rows, or once a benchmark shows a reload or a scroll stalling the event
// loop for more than 16 ms, it belongs in a model and a delegate (QListView over a
// QAbstractListModel): the view then paints only the visible rows and the model's keyed
// insert/remove/dataChanged signals play the part of the keys here.
class KeyedColumn : public QWidget
{
    Q_OBJECT

public:
    // Rows top to bottom, `spacing` apart.
    explicit KeyedColumn(int spacing = 0, QWidget *parent = nullptr);
    // Rows placed by `layout` (an AdaptiveGridLayout, say), which the column takes over.
    explicit KeyedColumn(ItemListLayout *layout, QWidget *parent = nullptr);
    ~KeyedColumn() override;

    // Shows `items` in their order, one row per key. `keyOf(item)` gives an item's key (a later
    // item with a key already seen is left out), `make(item)` builds a new row, and
    // `update(row, item)` brings a kept row up to date; it is called only when the item differs
    // (by ==) from the one the row last showed. New rows are shown at once.
    template<class T, class KeyOf, class Make, class Update>
    requires std::equality_comparable<T>
    void setRows(const std::vector<T> &items, KeyOf keyOf, Make make, Update update);

    // A widget placed after the rows, whatever they become.
    void addTrailing(QWidget *widget);

    int count() const { return int(m_rows.size()); }
    QStringList keys() const;
    QWidget *row(const QString &key) const;
    // The rows in order.
    QList<QWidget *> rows() const;
    template<class W> QList<W *> rowsAs() const;

private:
    // What one call of setRows hands the untyped part.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual std::size_t size() const = 0;
        virtual QString key(std::size_t index) const = 0;
        virtual bool same(std::size_t index, const std::any &shown) const = 0;
        virtual std::any data(std::size_t index) const = 0;
        virtual QWidget *make(std::size_t index) const = 0;
        virtual void update(std::size_t index, QWidget *row) const = 0;
    };

    struct Row
    {
        QString key;
        QWidget *widget = nullptr;
        std::any shown;
    };

    void apply(const Source &source);
    void place(int index, QWidget *widget);

    QBoxLayout *m_box = nullptr;
    ItemListLayout *m_items = nullptr;
    std::vector<Row> m_rows;
    QHash<QString, std::size_t> m_index;
};

template<class T, class KeyOf, class Make, class Update>
requires std::equality_comparable<T>
void KeyedColumn::setRows(const std::vector<T> &items, KeyOf keyOf, Make make, Update update)
{
    using Widget = std::remove_pointer_t<std::invoke_result_t<Make &, const T &>>;
    static_assert(std::is_base_of_v<QWidget, Widget>, "make must return a widget");

    class Typed final : public Source
    {
    public:
        Typed(const std::vector<T> &items, KeyOf &keyOf, Make &make, Update &update)
            : m_items(items)
            , m_keyOf(keyOf)
            , m_make(make)
            , m_update(update)
        {}
        std::size_t size() const override { return m_items.size(); }
        QString key(std::size_t index) const override { return m_keyOf(m_items[index]); }
        bool same(std::size_t index, const std::any &shown) const override
        {
            const T *before = std::any_cast<T>(&shown);
            return before && *before == m_items[index];
        }
        std::any data(std::size_t index) const override { return m_items[index]; }
        QWidget *make(std::size_t index) const override { return m_make(m_items[index]); }
        void update(std::size_t index, QWidget *row) const override
        {
            m_update(static_cast<Widget *>(row), m_items[index]);
        }

    private:
        const std::vector<T> &m_items;
        KeyOf &m_keyOf;
        Make &m_make;
        Update &m_update;
    };
    apply(Typed(items, keyOf, make, update));
}

template<class W> QList<W *> KeyedColumn::rowsAs() const
{
    QList<W *> out;
    out.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        out << static_cast<W *>(row.widget);
    return out;
}

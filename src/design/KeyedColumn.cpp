#include "design/KeyedColumn.h"

#include "design/Discard.h"
#include "design/layout/ItemListLayout.h"

#include <QVBoxLayout>

KeyedColumn::KeyedColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_box(new QVBoxLayout(this))
{
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(spacing);
}

KeyedColumn::KeyedColumn(ItemListLayout *layout, QWidget *parent)
    : QWidget(parent)
    , m_items(layout)
{
    setLayout(layout);
}

KeyedColumn::~KeyedColumn() = default;

void KeyedColumn::addTrailing(QWidget *widget)
{
    layout()->addWidget(widget);
}

QStringList KeyedColumn::keys() const
{
    QStringList out;
    for (const Row &row : m_rows)
        out << row.key;
    return out;
}

QWidget *KeyedColumn::row(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : m_rows[*found].widget;
}

QList<QWidget *> KeyedColumn::rows() const
{
    return rowsAs<QWidget>();
}

void KeyedColumn::apply(const Source &source)
{
    std::vector<Row> before = std::move(m_rows);
    m_rows.clear();
    QHash<QString, std::size_t> was = std::move(m_index);
    m_index.clear();
    std::vector<bool> kept(before.size(), false);
    std::vector<QWidget *> made;

    for (std::size_t i = 0; i < source.size(); ++i) {
        const QString key = source.key(i);
        if (m_index.contains(key))
            continue;
        Row row;
        if (const auto found = was.constFind(key); found != was.constEnd()) {
            kept[*found] = true;
            row = std::move(before[*found]);
            if (!source.same(i, row.shown)) {
                source.update(i, row.widget);
                row.shown = source.data(i);
            }
        } else {
            row = Row{key, source.make(i), source.data(i)};
            made.push_back(row.widget);
        }
        m_index.insert(key, m_rows.size());
        m_rows.push_back(std::move(row));
    }

    // A gone row leaves from the event loop: a click inside it may be what asked for this update.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (kept[i])
            continue;
        discardWidget(before[i].widget);
    }

    for (std::size_t i = 0; i < m_rows.size(); ++i)
        place(int(i), m_rows[i].widget);

    // Now, not from the event loop: what the caller published is on show at once.
    for (QWidget *widget : made) {
        if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
}

void KeyedColumn::place(int index, QWidget *widget)
{
    QLayout *rows = layout();
    const QLayoutItem *there = rows->itemAt(index);
    if (there && there->widget() == widget)
        return;
    // Taken out of the layout and put back in, never out of the column: the widget is neither
    // hidden nor reparented, so it keeps its focus and its selection.
    if (rows->indexOf(widget) >= 0)
        rows->removeWidget(widget);
    if (m_box)
        m_box->insertWidget(index, widget);
    else
        m_items->insertWidget(index, widget);
}

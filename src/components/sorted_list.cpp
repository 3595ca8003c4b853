#include "sorted_list.h"

#include "db/nocase.h"

#include <algorithm>

namespace components {

namespace {

// Case-free first, by the database's rule for names, so that "apple" and "Banana" sort as a
// reader expects and as the tables list them; the exact text and then the number carried break
// ties, so the order never depends on the order of adding.
bool before(const QString& a, int aObject, const QListWidgetItem& b)
{
    const QString bText = b.text();
    const int c = db::CompareNoCase(a, bText);
    if (c != 0)
        return c < 0;
    if (a != bText)
        return a < bText;
    return aObject < b.data(Qt::UserRole).toInt();
}

} // namespace

TSortedListBox::TSortedListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int TSortedListBox::Add(const QString& text, int object)
{
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(text, object, *item(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    auto* entry = new QListWidgetItem(text);
    entry->setData(Qt::UserRole, object);
    insertItem(lo, entry);
    return lo;
}

void TSortedListBox::AddStrings(const QStringList& texts)
{
    for (const QString& t : texts)
        Add(t);
}

void TSortedListBox::Delete(int index)
{
    delete takeItem(index);
}

QString TSortedListBox::Strings(int index) const
{
    const QListWidgetItem* i = item(index);
    return i ? i->text() : QString();
}

int TSortedListBox::Objects(int index) const
{
    const QListWidgetItem* i = item(index);
    return i ? i->data(Qt::UserRole).toInt() : 0;
}

QStringList TSortedListBox::Items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

bool TSortedListBox::Selected(int index) const
{
    const QListWidgetItem* i = item(index);
    return i && i->isSelected();
}

void TSortedListBox::SetSelected(int index, bool selected)
{
    if (QListWidgetItem* i = item(index))
        i->setSelected(selected);
}

} // namespace components

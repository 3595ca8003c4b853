/*
 * Keeps a pick-only combo box and its key list in step, so the selected row can be translated into
 * a key. Rows come from single insertions or from a data set remembered by SetSourceDataSet and
 * read by FillFromDataSet. Changes made through these methods block the widget's signals, while a
 * user's pick is passed on as Change.
 */
#include "bcombo.h"

#include "db/dataset.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/guard.h"

#include <QSignalBlocker>

namespace components {

TBCombo::TBCombo(QWidget* parent) : QComboBox(parent)
{
    // Pick only, in the order added, so that Items stays parallel to Values.
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    vcl::Connect(this, &QComboBox::activated, this, [this] { emit Change(); });
}

TBCombo::~TBCombo() = default;

int TBCombo::AddValueItem(const QString& key, const QString& text)
{
    InsertValueItem(count(), key, text);
    return count() - 1;
}

void TBCombo::InsertValueItem(int index, const QString& key, const QString& text)
{
    // Clamped once for both lists, so an out-of-range index cannot put key and text at different
    // positions.
    index = qBound(0, index, count());
    const int selected = currentIndex();
    const QSignalBlocker block(this);
    Values.insert(index, key);
    // With row 2 selected, inserting at 1 moves the selection to 3, and inserting at 3 leaves it
    // at 2.
    insertItem(index, text);
    // Adding to an empty list selects nothing, as the user has not chosen yet.
    setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
}

void TBCombo::ClearValueItems()
{
    const QSignalBlocker block(this);
    Values.clear();
    clear();
}

bool TBCombo::SetSourceDataSet(db::TDataSet* dataSet, std::uint8_t valueFieldIndex, std::uint8_t textFieldIndex)
{
    // A refusal, which includes null, keeps the earlier source and field indexes.
    if (!dynamic_cast<db::TTable*>(dataSet) && !dynamic_cast<db::TQuery*>(dataSet))
        return false;
    m_source = dataSet;
    m_valueField = valueFieldIndex;
    m_textField = textFieldIndex;
    return true;
}

bool TBCombo::FillFromDataSet()
{
    if (!m_source)
        return false;
    ClearValueItems();
    if (!m_source->Active())
        m_source->Open();
    // A data set that was already open may stand on a later row, so reading restarts at the top.
    m_source->First();
    while (!m_source->Eof()) {
        AddValueItem(m_source->Fields(m_valueField)->AsString(), m_source->Fields(m_textField)->AsString());
        m_source->Next();
    }
    m_source->Close();
    return true;
}

QStringList TBCombo::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TBCombo::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TBCombo::SelectedValue() const
{
    const int i = currentIndex();
    // Checked against Values too, since outside code can change that public list on its own.
    return i >= 0 && i < Values.size() ? Values.at(i) : QString();
}

} // namespace components

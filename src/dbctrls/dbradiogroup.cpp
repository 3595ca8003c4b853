/*
 * Treats the buttons as a view of the field: showField checks them from the field's text, and a
 * click is first undone, then written to the field and shown again. A button's position in
 * m_buttons is also its index into the items and values.
 */
#include "dbradiogroup.h"

#include "db/field.h"
#include "vcl/guard.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace dbctrls {

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    new QVBoxLayout(this);
    // OnUpdate stays unset because a click writes the field at once, leaving nothing pending.
    m_link.OnShow = [this] { showField(); };
}

TDBRadioGroup::~TDBRadioGroup()
{
    m_link.OnShow = nullptr;
}

void TDBRadioGroup::SetDataSource(db::TDataSource* source)
{
    m_link.SetDataSource(source);
    m_link.Bind();
    showField();
}

void TDBRadioGroup::SetItems(const QStringList& items, const QStringList& values)
{
    // Deleting a button also takes it out of the layout.
    for (QRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    m_items = items;
    m_values = values;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        // The group decides the checked button: no button checks itself by auto-exclusivity.
        b->setAutoExclusive(false);
        layout()->addWidget(b);
        vcl::Connect(b, &QRadioButton::clicked, this, [this, i] { clicked(i); });
        m_buttons.push_back(b);
    }
    showField();
}

QString TDBRadioGroup::valueOf(int index) const
{
    // The fallback works per entry: with items A, B, C and values 1, 2, index 2 gives C.
    return index < m_values.size() ? m_values[index] : m_items.value(index);
}

int TDBRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void TDBRadioGroup::showField()
{
    const QString value = m_link.Field() ? m_link.Field()->AsString() : QString();
    // Equal values check several buttons, of which ItemIndex reports the first. setChecked emits
    // no clicked signal, so this cannot start an edit.
    for (int i = 0; i < Count(); ++i)
        m_buttons[size_t(i)]->setChecked(m_link.Field() && valueOf(i) == value);
}

void TDBRadioGroup::clicked(int index)
{
    // Until the field takes the value, the field's own value stays shown.
    showField();
    if (!m_link.CanModify() || !m_link.StartEdit())
        return;
    m_link.Field()->SetAsString(valueOf(index));
    showField();
}

} // namespace dbctrls

/*
 * Turns the data source's notices into three callbacks. Bind looks the field up by name and show
 * makes the control display it; activity and layout changes do both, in that order, so OnShow
 * meets the new field.
 */
#include "field_link.h"

#include "db/dataset.h"
#include "db/field.h"

namespace dbctrls {

void TFieldLink::SetDataField(const QString& name)
{
    m_dataField = name;
    Bind();
    show();
}

bool TFieldLink::CanModify() const
{
    db::TDataSet* ds = Active() ? DataSet() : nullptr;
    return !ReadOnly && m_field && ds && !m_field->ReadOnly() && ds->CanModify();
}

bool TFieldLink::StartEdit()
{
    if (Editing())
        return true;
    // Silences RecordChanged while Edit runs, and is reset on both paths so that a throw does not
    // leave it silenced.
    m_starting = true;
    try {
        const bool editing = Edit();
        m_starting = false;
        return editing;
    } catch (...) {
        m_starting = false;
        throw;
    }
}

void TFieldLink::Bind()
{
    db::TDataSet* ds = Active() ? DataSet() : nullptr;
    m_field = ds && !m_dataField.isEmpty() ? ds->FindField(m_dataField) : nullptr;
    if (OnBind)
        OnBind();
}

void TFieldLink::show()
{
    if (OnShow)
        OnShow();
}

void TFieldLink::ActiveChanged()
{
    Bind();
    show();
}

void TFieldLink::RecordChanged(db::TField* field)
{
    if (m_starting)
        return;
    if (!field || field == m_field)
        show();
}

void TFieldLink::LayoutChanged()
{
    Bind();
    show();
}

void TFieldLink::EditingChanged()
{
    // Only editability is refreshed; showing the field here would overwrite the user's text.
    Bind();
}

void TFieldLink::UpdateData()
{
    if (OnUpdate)
        OnUpdate();
}

} // namespace dbctrls

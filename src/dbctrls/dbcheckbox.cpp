/*
 * Mirrors a linked field as a check mark: a click writes to the field, and the mark is then read
 * back from it.
 */
#include "dbcheckbox.h"

#include "db/field.h"
#include "vcl/guard.h"

namespace dbctrls {

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    m_link.OnShow = [this] { showField(); };
}

TDBCheckBox::~TDBCheckBox()
{
    // The callback captures this, so it must not fire while members are being destroyed.
    m_link.OnShow = nullptr;
}

void TDBCheckBox::SetDataSource(db::TDataSource* source)
{
    m_link.SetDataSource(source);
    m_link.Bind();
    showField();
}

void TDBCheckBox::showField()
{
    bool on = false;
    // Without a field, or with a null boolean, the box is unchecked.
    if (db::TField* f = m_link.Field())
        on = f->DataType() == db::ftBoolean ? (!f->IsNull() && f->AsBoolean())
                                            : f->AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(on);
}

void TDBCheckBox::nextCheckState()
{
    // Called for the user's click or key; the field decides what stays shown.
    vcl::Guard([this] {
        if (!m_link.CanModify() || !m_link.StartEdit())
            return;
        db::TField* f = m_link.Field();
        // QCheckBox's own toggle is not called, so isChecked() still gives the old state.
        const bool on = !isChecked();
        if (f->DataType() == db::ftBoolean)
            f->SetAsBoolean(on);
        else
            f->SetAsString(on ? ValueChecked : ValueUnchecked);
    });
    showField();
}

} // namespace dbctrls

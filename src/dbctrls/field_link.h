#pragma once
// The link of a control that shows one field of its data source's current row: finds the field,
// tells the control when to show it again and when to write what the user changed.
#include "db/datasource.h"

#include <QString>

#include <functional>

namespace db {
class TField;
}

namespace dbctrls {

class TFieldLink : public db::TDataLink {
public:
    std::function<void()> OnShow;     // show the field's value (or nothing without a field)
    std::function<void()> OnUpdate;   // write the control's pending value into the field
    std::function<void()> OnBind;     // the field or its editability changed

    void SetDataField(const QString& name);
    const QString& DataField() const { return m_dataField; }
    // The field while the data source is active; nullptr otherwise.
    db::TField* Field() const { return m_field; }
    // The field can be written (it exists, and neither it nor the dataset is read-only).
    bool CanModify() const;
    // Starts the row's edit for a change by the user; true when the row is being edited. The
    // notices it causes do not show the field again over the user's change.
    bool StartEdit();

    void ActiveChanged() override;
    void RecordChanged(db::TField* field) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void UpdateData() override;

    void Bind();

private:
    void show();

    QString m_dataField;
    db::TField* m_field = nullptr;
    bool m_starting = false;
};

} // namespace dbctrls

#pragma once
// The data-aware check box: checked when its field holds ValueChecked (compared without regard
// to case), unchecked otherwise; a click by the user puts the row into editing and writes the
// matching value into the field.
#include "field_link.h"

#include <QCheckBox>

namespace dbctrls {

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    ~TDBCheckBox() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataField(const QString& name) { m_link.SetDataField(name); }
    db::TField* Field() const { return m_link.Field(); }

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void nextCheckState() override;

private:
    void showField();

    TFieldLink m_link;
};

} // namespace dbctrls

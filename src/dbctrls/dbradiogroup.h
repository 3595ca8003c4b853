#pragma once
// The data-aware radio group: one button per entry of Items; the button whose entry of Values
// (of Items when Values is empty) equals the field's text is checked, none when no entry does.
// A click by the user puts the row into editing and writes the button's value into the field.
#include "field_link.h"

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace dbctrls {

class TDBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    ~TDBRadioGroup() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataField(const QString& name) { m_link.SetDataField(name); }
    db::TField* Field() const { return m_link.Field(); }

    void SetItems(const QStringList& items, const QStringList& values = {});
    const QStringList& Items() const { return m_items; }
    const QStringList& Values() const { return m_values; }
    // The checked entry; -1 for none.
    int ItemIndex() const;
    QRadioButton* Button(int index) const { return m_buttons.at(size_t(index)); }
    int Count() const { return int(m_buttons.size()); }

private:
    void showField();
    void clicked(int index);
    QString valueOf(int index) const;

    TFieldLink m_link;
    QStringList m_items;
    QStringList m_values;
    std::vector<QRadioButton*> m_buttons;
};

} // namespace dbctrls

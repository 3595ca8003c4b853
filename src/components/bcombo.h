#pragma once
// TBCombo: a drop-down list of shown texts with a parallel list of keys (Values): entry i of
// Values is the key of item i. The list operations change both lists together.
#include "vcl/classes.h"

#include <QComboBox>
#include <QStringList>

#include <cstdint>

namespace db {
class TDataSet;
}

namespace components {

class TBCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TBCombo(QWidget* parent = nullptr);
    ~TBCombo() override;

    // The key list; a form that changes it directly changes Items the same way.
    vcl::TStringList Values;

    db::TDataSet* SourceDataSet() const { return m_source; }
    std::uint8_t ValueFieldIndex() const { return m_valueField; }
    std::uint8_t TextFieldIndex() const { return m_textField; }

    int AddValueItem(const QString& key, const QString& text);
    void InsertValueItem(int index, const QString& key, const QString& text);
    void ClearValueItems();
    // Accepts a table or a query only; anything else is refused and nothing is remembered.
    bool SetSourceDataSet(db::TDataSet* dataSet, std::uint8_t valueFieldIndex, std::uint8_t textFieldIndex);
    // Fills both lists from the remembered data set, which is closed afterwards.
    bool FillFromDataSet();

    // The shown texts, in order.
    QStringList Items() const;
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index); // -1: no selection; sends no Change
    // The key of the selection; empty with no selection.
    QString SelectedValue() const;

signals:
    // The user picked an entry (not sent for changes made by the program).
    void Change();

private:
    db::TDataSet* m_source = nullptr;
    std::uint8_t m_valueField = 0;
    std::uint8_t m_textField = 0;
};

} // namespace components

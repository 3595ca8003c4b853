#pragma once
// TDBValueComboBox: a data-aware combo box over one field of the current record. It shows an
// entry of Items while the field stores the key of that entry, the entry of Values at the same
// index. It starts an edit of the record when the user changes it, writes the chosen key into
// the field when the record is updated, and shows the field's key as text whenever the record
// or the field changes.
#include "db/datasource.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <memory>

namespace components {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TDBValueComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBValueComboBox(QWidget* parent = nullptr);
    ~TDBValueComboBox() override;

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const;
    void SetDataField(const QString& name);
    QString GetDataField() const { return m_dataField; }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The field while the data source is active; nullptr otherwise.
    db::TField* Field() const;

    // The shown texts and their keys, entry for entry. Setting either shows the field again.
    QStringList Items() const;
    void SetItems(const QStringList& items);
    const QStringList& Values() const { return m_values; }
    void SetValues(const QStringList& values);

    // Shows the entry whose key this is (letters compared without regard to case); an empty or
    // unknown key selects nothing and shows an empty text.
    void SelectByValue(const QString& value);
    // The key of the current choice for the shown text; empty when there is none.
    QString SelectedValue(const QString& text);
    // Data change: shows the field's value.
    void FieldValueChanged();
    // Update: writes the key of the choice into the field.
    void StoreSelectedValue();
    // The edit part is writable only while the record is being edited.
    void SyncEditReadOnly();

    // A choice was made by the user (after it was taken into the edit).
    std::function<void()> OnChange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    // Told of each key press before the box handles it; set handled to keep it from the box.
    std::function<void(QKeyEvent* event, bool& handled)> OnKeyDown;
    // Escape gave the field's stored value back.
    std::function<void()> OnEscape;

    // Types the character as the user would (the category grid hands over its keys this way).
    void TypeCharacter(const QString& text);

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Link;
    friend class Link;

    bool startEdit(); // asks the record to be edited; whether it is
    bool fieldAccepts(const QString& ch) const;
    void userActivated(int index);
    void userEdited(const QString& text);
    void markModified();

    std::unique_ptr<Link> m_link;
    QString m_dataField;
    QStringList m_values;
    TComboBoxStyle m_style = csDropDown;
    bool m_showing = false; // the box changes itself: no user change
    bool m_keying = false;
};

} // namespace components

#pragma once
// The data-aware edit box: shows its field of the data source's current row, starts an edit of
// the row when the user changes the text, and writes the text into the field when the row is
// stored (or the box loses the focus).
#include "db/datasource.h"

#include <QLineEdit>

#include <memory>

namespace dbctrls {

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    ~TDBEdit() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const;
    void SetDataField(const QString& name);
    const QString& DataField() const { return m_dataField; }
    // The field while the data source is active; nullptr otherwise.
    db::TField* Field() const { return m_field; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Text typed since the field was last shown or written.
    bool Modified() const { return m_modified; }

    // Shows the field's value again, dropping what was typed.
    void Reset();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Link;
    friend class Link;

    void bind();
    void showField();
    void updateData();
    void textEditedByUser(const QString& text);
    int maxChars() const;

    std::unique_ptr<Link> m_link;
    QString m_dataField;
    db::TField* m_field = nullptr;
    QString m_shown; // the text before the user's latest change
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_starting = false; // starting the row's edit: the notice it sends is ours
};

} // namespace dbctrls

#pragma once
// The data-aware memo: shows a memo or text field of the data source's current row as plain
// text, starts an edit of the row when the user changes the text, and writes the text into the
// field (lines joined with CR LF) when the row is stored.
#include "field_link.h"

#include <QPlainTextEdit>

namespace dbctrls {

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    ~TDBMemo() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataField(const QString& name) { m_link.SetDataField(name); }
    const QString& DataField() const { return m_link.DataField(); }
    db::TField* Field() const { return m_link.Field(); }
    bool Editing() const { return m_link.Editing(); }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Changed since the field was last shown or written.
    bool Modified() const { return m_modified; }

    // The text as the field holds it: lines joined with CR LF.
    QString Text() const;
    // Puts the row into editing, focuses the memo and replaces the selection (at the caret when
    // nothing is selected); false when the row cannot be edited.
    bool InsertText(const QString& text);
    // Puts the row into editing; false when it cannot be edited.
    bool StartEdit();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void bind();
    void showField();
    void updateData();
    void contentsChangedByUser();

    TFieldLink m_link;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_showing = false;
};

} // namespace dbctrls

#pragma once
// A field of a dataset: its description and its value in the dataset's current row.
#include "catalogue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, const FieldDef& def, int index);

    const QString& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    bool Required() const { return m_def.Required; }
    int Index() const { return m_index; } // position in the dataset's fields; -1 once dropped
    TDataSet* DataSet() const { return m_dataSet; }

    // The form's name for it (qrySideTitle); optional.
    QString Name;

    QString DisplayLabel() const { return m_label.isNull() ? m_def.Name : m_label; }
    void SetDisplayLabel(const QString& label);
    // Characters a grid gives the column: the width of a text field, a fixed width otherwise.
    int DisplayWidth() const;
    void SetDisplayWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly || m_fixedReadOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Writing needs the dataset in edit or insert mode; nothing starts it by itself.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    QString AsString() const;
    // AsString() as UTF-8, read from the engine's own text where the dataset has it, without a
    // QString in between. Valid until the cursor moves or the next call on this field.
    QByteArrayView AsUtf8() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    double AsFloat() const;
    void SetAsFloat(double value);
    // A memo as lines; stored joined with CR LF.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    bool IsNull() const;
    void Clear();

    // value as this field stores it: text cut to the width, numbers checked against the range.
    // An empty text is a blank (null) value. Raises EDatabaseError when value does not fit.
    QVariant Normalize(const QVariant& value) const;

private:
    friend class TDataSet;
    TDataSet* m_dataSet;
    FieldDef m_def;
    int m_index;
    QString m_label;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_fixedReadOnly = false; // an auto-increment key, a column of a read-only result
    mutable QByteArray m_utf8;    // AsUtf8's text where it had to be converted
};

} // namespace db

/*
 * Gives one column of a dataset typed access and display settings. The value itself lives in the
 * dataset: getters fetch it for the current row and convert it, and setters all pass through
 * SetValue to the dataset's SetFieldValue. Normalize stands apart from both, turning a value into
 * the form the column stores, or raising, without writing anything. Display settings are stored
 * first and then announced with FieldLayoutChanged, so the dataset finds the new state when it
 * reacts.
 */
#include "field.h"

#include "vcl/classes.h"

#include "dataset.h"
#include "vcl/exceptions.h"
#include "vcl/strutils.h"

#include <cmath>

namespace db {

namespace {


[[noreturn]] void badValue(const QString& text, const char* kind)
{
    throw vcl::EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

bool isInteger(TFieldType t)
{
    return t == ftInteger || t == ftSmallint || t == ftAutoInc;
}

// Texts read as Booleans, in both directions.
bool parseBoolean(const QString& text, bool* ok)
{
    // " Yes " becomes "yes" and reads as true; "2" or an empty text clears *ok, which tells a
    // refusal apart from a real false.
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") || t == QLatin1String("y") ||
        t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("no") || t == QLatin1String("n") ||
        t == QLatin1String("0"))
        return false;
    *ok = false;
    return false;
}

} // namespace

TField::TField(TDataSet* dataSet, const FieldDef& def, int index) : m_dataSet(dataSet), m_def(def), m_index(index)
{
    // A flag of its own, because ReadOnly() combines both: SetReadOnly(false) clears only
    // m_readOnly and cannot open an auto-increment key for writing.
    m_fixedReadOnly = def.DataType == ftAutoInc;
}

void TField::SetDisplayLabel(const QString& label)
{
    m_label = label;
    m_dataSet->FieldLayoutChanged();
}

int TField::DisplayWidth() const
{
    // A negative width means none was set, so an explicit 0 is respected.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_def.DataType) {
    case ftString:
        return m_def.Size;
    case ftSmallint:
        return 6;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

void TField::SetDisplayWidth(int width)
{
    m_displayWidth = width;
    m_dataSet->FieldLayoutChanged();
}

void TField::SetVisible(bool visible)
{
    m_visible = visible;
    m_dataSet->FieldLayoutChanged();
}

QVariant TField::Value() const
{
    return m_dataSet->FieldValue(m_index);
}

void TField::SetValue(const QVariant& value)
{
    m_dataSet->SetFieldValue(this, value);
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    // QVariant would write "true" and "false"; the capitalised words match what Normalize stores
    // for a Boolean in a text field.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QByteArrayView TField::AsUtf8() const
{
    QByteArrayView text;
    if (m_dataSet->FieldText(m_index, text))
        return text;
    // The returned view points into this buffer, so it has to be a member; a local would be gone
    // when the caller reads it.
    m_utf8 = AsString().toUtf8();
    return m_utf8;
}

void TField::SetAsString(const QString& value)
{
    SetValue(value);
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    // Null reads as 0, so a caller that must tell it from a stored 0 asks IsNull(). An empty text
    // that is not null raises instead.
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok)
            badValue(t, "integer");
        return n;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
        // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return int(std::lround(v.toDouble()));
    default:
        return v.toInt();
    }
}

void TField::SetAsInteger(int value)
{
    SetValue(value);
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const bool b = parseBoolean(v.toString(), &ok);
        if (!ok)
            badValue(v.toString(), "boolean");
        return b;
    }
    return v.toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            badValue(v.toString(), "floating point");
        return d;
    }
    return v.toDouble();
}

void TField::SetAsFloat(double value)
{
    SetValue(value);
}

// A memo holds its lines as a string list's text: each line followed by CR LF; read back, a
// line also ends at LF alone and the last line end starts no new line.
QStringList TField::Lines() const
{
    vcl::TStringList lines;
    lines.SetText(AsString());
    return lines;
}

void TField::SetLines(const QStringList& lines)
{
    SetValue(vcl::TStringList(lines).Text());
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

void TField::Clear()
{
    SetValue(QVariant());
}

// Picks the conversion by the field's type, then by the type of the incoming value. A blank text
// becomes null for numbers and Booleans even when it holds spaces, since it is trimmed first; text
// fields are not trimmed, so a single space stays a value there.
QVariant TField::Normalize(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const TFieldType type = m_def.DataType;
    if (type == ftString || type == ftMemo) {
        QString s = value.typeId() == QMetaType::Bool
                        ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                        : value.toString();
        // Only ftString is cut, and only with a positive Size; a memo keeps its full length. The
        // test for empty text comes after the cut, so it judges what would be stored.
        if (type == ftString && m_def.Size > 0)
            s = vcl::cut(s, m_def.Size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    if (isInteger(type)) {
        // Held in 64 bits so that a value too large for the field reaches the range check intact:
        // 2147483648 is parsed here and then refused for an ftInteger, where an int could not hold
        // it.
        qint64 n = 0;
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            n = t.toLongLong(&ok);
            if (!ok)
                badValue(t, "integer");
            break;
        }
        case QMetaType::Bool:
            n = value.toBool() ? 1 : 0;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Rounding comes before the range check, so 32767.5 becomes 32768 and is refused for
            // an ftSmallint.
            n = std::llround(value.toDouble());
            break;
        default: {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                badValue(value.toString(), "integer");
            break;
        }
        }
        const qint64 lo = type == ftSmallint ? -32768 : INT_MIN;
        const qint64 hi = type == ftSmallint ? 32767 : INT_MAX;
        if (n < lo || n > hi)
            throw vcl::EDatabaseError(
                QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                    .arg(n)
                    .arg(DisplayLabel())
                    .arg(lo)
                    .arg(hi));
        // The range check has already confined n to what an int holds, so the narrowing loses
        // nothing.
        return QVariant(int(n));
    }
    if (type == ftBoolean) {
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const bool b = parseBoolean(value.toString(), &ok);
            if (!ok)
                badValue(value.toString(), "boolean");
            return QVariant(b);
        }
        return QVariant(value.toBool());
    }
    if (type == ftFloat) {
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok)
                badValue(t, "floating point");
            return QVariant(d);
        }
        return QVariant(value.toDouble());
    }
    // A type without a branch above, such as ftUnknown, keeps the value as it came.
    return value;
}

} // namespace db

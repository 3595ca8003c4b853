/*
 * A list of lines that doubles as a simple name=value store and reads or writes itself as text.
 * Name look-ups go through IndexOfName, so reading, replacing and removing all act on the first
 * matching line. The file methods only add reading, decoding and saving to SetText and Text.
 */
#include "classes.h"

#include "exceptions.h"
#include "win/save_file.h"
#include "win/text.h"

#include <QFile>

namespace vcl {

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= size())
        throw EListError();
}

int TStringList::Add(const QString& s)
{
    append(s);
    return Count() - 1;
}

const QString& TStringList::Strings(int index) const
{
    checkIndex(index);
    return at(index);
}

void TStringList::SetStrings(int index, const QString& s)
{
    checkIndex(index);
    (*this)[index] = s;
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    removeAt(index);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = at(i);
        const qsizetype eq = s.indexOf(u'=');
        // A line without "=" never matches, not even an empty name.
        if (eq >= 0 && QStringView(s).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    // Cut at the first "=" only: the line "a=b=c" has the value "b=c" for "a".
    return i < 0 ? QString() : at(i).mid(at(i).indexOf(u'=') + 1);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // A null value counts as empty and removes the line too. A replaced line takes the caller's
    // spelling of the name.
    if (value.isEmpty()) {
        if (i >= 0)
            removeAt(i);
    } else if (i < 0) {
        append(name + u'=' + value);
    } else {
        (*this)[i] = name + u'=' + value;
    }
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(u'=');
    return eq < 0 ? QString() : s.left(eq);
}

void TStringList::SetText(const QString& text)
{
    clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0)
            lf = text.size();
        // The test against start keeps an empty line from looking at the character before it,
        // which at position 0 doesn't exist. "a\r\n\nb" gives "a", "" and "b".
        const qsizetype end = lf > start && text.at(lf - 1) == u'\r' ? lf - 1 : lf;
        append(text.mid(start, end - start));
        // Steps past the line feed; when that was the last character the loop ends, so a closing
        // line end adds no empty line.
        start = lf + 1;
    }
}

QString TStringList::Text() const
{
    QString text;
    for (const QString& s : *this)
        text += s + QStringLiteral("\r\n");
    return text;
}

void TStringList::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file %1").arg(fileName));
    SetText(win::DecodeText(f.readAll()));
}

void TStringList::SaveToFile(const QString& fileName) const
{
    if (!win::SaveFile(fileName, Text().toUtf8()))
        throw EInOutError(QStringLiteral("Cannot create file %1").arg(fileName));
}

} // namespace vcl

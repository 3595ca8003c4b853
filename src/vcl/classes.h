#pragma once
// The class library's string list: a QStringList with name=value access and text files.
#include <QString>
#include <QStringList>

namespace vcl {

class TStringList : public QStringList {
public:
    using QStringList::QStringList;
    TStringList(const QStringList& other) : QStringList(other) {}

    int Count() const { return int(size()); }
    int Add(const QString& s);

    // Raises EListError "List index out of bounds" for an index outside the list.
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    void Delete(int index);

    // Index of the first line whose name (the text before the first "=") is name, compared
    // without regard to case; -1 when there is none.
    int IndexOfName(const QString& name) const;
    // The text after the first "=" of that line; empty when there is none.
    QString Values(const QString& name) const;
    // Sets the value of the name's line, appending "name=value" when there is none; an empty
    // value removes the line.
    void SetValues(const QString& name, const QString& value);
    // The name of line index (empty when the line has no "="); raises EListError like Strings.
    QString Names(int index) const;

    // Lines of a text file: UTF-8, else Windows-1252; a line ends at CR LF or at LF alone.
    // Raises EInOutError when the file cannot be read.
    void LoadFromFile(const QString& fileName);
    // Every line followed by CR LF, in UTF-8; raises EInOutError when the file cannot be written.
    void SaveToFile(const QString& fileName) const;

    // The same splitting and joining without a file.
    void SetText(const QString& text);
    QString Text() const;

private:
    void checkIndex(int index) const;
};

} // namespace vcl

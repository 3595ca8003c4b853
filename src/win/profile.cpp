/*
 * Reads and edits ini files as a list of parsed lines, so lines that an edit does not touch keep
 * their text, comments and blanks included. Each reading call parses the file anew and looks names
 * up without regard to case. Every edit goes through changeProfile, which reads the file, lets one
 * function alter the list, and rewrites the whole file only if that function reports a change.
 * profileName shapes names both when parsed and when asked for, so the two sides compare equal.
 */
#include "profile.h"

#include "save_file.h"
#include "text.h"

#include <QFile>
#include <QFileInfo>

namespace win {

namespace {

// Only text is written back; name and value serve the lookups. To change a line, build it anew
// with parseLine so that the three stay in step.
struct Line {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString text;  // the line as it stands in the file, without its line end
    QString name;  // section or key name, trimmed and cut
    QString value; // a key's value, trimmed
};

struct Profile {
    QList<Line> lines;
    bool crlf = true; // the line end the file uses; a new file gets CR LF
    bool bom = false;
    // Readers treat such a file as empty; changeProfile refuses to write it.
    bool unreadable = false; // the file is there but could not be read
};

QString profileName(const QString& s)
{
    return CutText(s.trimmed(), kProfileNameLength);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Line parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = Line::Section;
        // For "[Main] x" close is 5 and mid(1, 4) gives "Main". Without a bracket the length -1
        // takes the rest of the line.
        line.name = profileName(t.mid(1, close < 0 ? -1 : close - 1));
    } else if (!t.startsWith(u';')) {
        const qsizetype eq = t.indexOf(u'=');
        // The first equals sign divides, so "a=b=c" is key "a" with value "b=c". A line that
        // begins with one has no name and stays Other.
        if (eq > 0) {
            line.name = profileName(t.left(eq));
            if (!line.name.isEmpty()) {
                line.kind = Line::Key;
                line.value = t.mid(eq + 1).trimmed();
            }
        }
    }
    return line;
}

Profile readProfile(const QString& file)
{
    Profile p;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing file is just an empty profile, which a write may then create.
        p.unreadable = f.exists();
        return p;
    }
    const QByteArray bytes = f.readAll();
    // Looked for in the raw bytes and remembered, so that writeProfile can put the mark back.
    p.bom = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = DecodeText(bytes);
    const qsizetype firstLf = text.indexOf(u'\n');
    // The first line end decides for the whole file: "a\r\nb\n" is written back with CR LF
    // throughout.
    p.crlf = firstLf < 0 || (firstLf > 0 && text.at(firstLf - 1) == u'\r');
    QStringList raw = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty string; kept, that last piece would add a blank
    // line at every rewrite.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // the final line end ends the last line
    p.lines.reserve(raw.size());
    for (QString& r : raw) {
        if (r.endsWith(u'\r'))
            r.chop(1);
        p.lines.append(parseLine(r));
    }
    return p;
}

bool writeProfile(const Profile& p, const QString& file)
{
    // Windows refuses to write a read-only file; a rename over it would not.
    const QFileInfo info(file);
    if (info.exists() && !info.isWritable())
        return false;
    QString text;
    const QString eol = p.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (const Line& line : p.lines)
        text += line.text + eol;
    QByteArray bytes = p.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return SaveFile(file, bytes);
}

// Index of the first header of the section, or -1; end is one past its last line.
qsizetype findSection(const Profile& p, const QString& name, qsizetype& end)
{
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Section && sameName(p.lines[i].name, name)) {
            end = i + 1;
            // Comments and blank lines before the next header count as part of this section, so
            // eraseSection removes them too.
            while (end < p.lines.size() && p.lines[end].kind != Line::Section)
                ++end;
            return i;
        }
    }
    end = -1;
    return -1;
}

qsizetype findKey(const Profile& p, qsizetype from, qsizetype end, const QString& key)
{
    // Of duplicate keys the first one counts.
    for (qsizetype i = from; i < end; ++i)
        if (p.lines[i].kind == Line::Key && sameName(p.lines[i].name, key))
            return i;
    return -1;
}

void appendUnique(QStringList& names, const QString& name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names.append(name);
}

QString nulTerminated(const QStringList& names)
{
    // Each name carries its own NUL: "a" and "b" give four characters, an empty list gives none.
    QString s;
    for (const QString& n : names)
        s += n + QChar(u'\0');
    return s;
}

bool eraseSection(Profile& p, const QString& name)
{
    bool changed = false;
    qsizetype end = 0;
    // A section that stands twice is erased twice: afterwards nothing of it reads back.
    for (qsizetype at = findSection(p, name, end); at >= 0; at = findSection(p, name, end)) {
        // At least the header goes in each pass, so the loop ends.
        p.lines.remove(at, end - at);
        changed = true;
    }
    return changed;
}

bool deleteKey(Profile& p, const QString& section, const QString& key)
{
    qsizetype end = 0;
    const qsizetype at = findSection(p, section, end);
    if (at < 0)
        return false;
    bool changed = false;
    // After a removal the next line stands at i, so the search resumes there and end shrinks by
    // one. Stopping at the first hit would let a duplicate of the key read back.
    for (qsizetype i = findKey(p, at + 1, end, key); i >= 0; i = findKey(p, i, end, key)) {
        p.lines.remove(i);
        --end;
        changed = true;
    }
    return changed;
}

bool setKey(Profile& p, const QString& section, const QString& key, QString value)
{
    // A value is one line of the file.
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    // Parsed values are trimmed, so the comparison with the old value below needs this one trimmed
    // as well.
    value = value.trimmed();
    qsizetype end = 0;
    const qsizetype at = findSection(p, section, end);
    if (at < 0) {
        if (!p.lines.isEmpty() && !p.lines.last().text.trimmed().isEmpty())
            p.lines.append(parseLine(QString())); // a blank line between sections
        p.lines.append(parseLine(u'[' + section + u']'));
        p.lines.append(parseLine(key + u'=' + value));
        return true;
    }
    const qsizetype i = findKey(p, at + 1, end, key);
    if (i >= 0) {
        if (p.lines[i].value == value)
            return false;
        // The key keeps the spelling it has in the file.
        const QString spelled = p.lines[i].text.trimmed().section(u'=', 0, 0).trimmed();
        // Blanks around the equals sign are not kept: "Size = 3" set to 4 becomes "Size=4".
        p.lines[i] = parseLine(spelled + u'=' + value);
        return true;
    }
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, end is 3 and the
    // new key goes in at 2. The bound at + 1 keeps it below its own header.
    qsizetype insertAt = end;
    while (insertAt > at + 1 && p.lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt; // new keys go after the section's last line, before the blank lines
    p.lines.insert(insertAt, parseLine(key + u'=' + value));
    return true;
}

// Change takes the Profile by reference and returns whether it altered it. The result is false for
// an unreadable file or a failed write, and true when there was nothing to do.
template<class Change>
bool changeProfile(const QString& file, Change change)
{
    Profile p = readProfile(file);
    // Written from what could not be read, the file would lose everything else it holds.
    if (p.unreadable)
        return false;
    // An unchanged file is left alone: erasing what is not there creates no file.
    if (!change(p))
        return true;
    return writeProfile(p, file);
}

} // namespace

// Reads an optional sign, an optional 0x and then digits up to the first other character: "12abc"
// gives 12, "-0x1F" gives -31. Without a leading digit it returns false and leaves value alone.
bool ParseProfileInt(const QString& text, int& value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    // Gives -1 past the end as well as for a non-digit, so callers need no bounds check of their
    // own.
    auto digit = [&](qsizetype at, int base) -> int {
        if (at >= t.size())
            return -1;
        const char16_t c = t[at].unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (base == 16 && c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (base == 16 && c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    int base = 10;
    // The prefix counts only when a hex digit follows; "0xg" is read as decimal 0.
    if (digit(i, 10) == 0 && i + 1 < t.size() && (t[i + 1] == u'x' || t[i + 1] == u'X') && digit(i + 2, 16) >= 0) {
        base = 16;
        i += 2;
    }
    if (digit(i, base) < 0)
        return false;
    quint32 n = 0; // wraps around on overflow, as a 32-bit register does
    for (int d = digit(i, base); d >= 0; d = digit(++i, base))
        n = n * quint32(base) + quint32(d);
    // Negated while unsigned, where wrapping is defined: "-2147483648" comes out right, and
    // "4294967295" becomes -1.
    value = static_cast<qint32>(negative ? 0u - n : n);
    return true;
}

QStringList GetPrivateProfileSections(const QString& file)
{
    QStringList names;
    // The loop's reference to the member keeps the temporary Profile alive until the loop ends.
    for (const Line& line : readProfile(file).lines)
        if (line.kind == Line::Section)
            appendUnique(names, line.name);
    return names;
}

QStringList GetPrivateProfileKeys(const QString& section, const QString& file)
{
    const Profile p = readProfile(file);
    QStringList names;
    qsizetype end = 0;
    const qsizetype at = findSection(p, profileName(section), end);
    for (qsizetype i = at + 1; at >= 0 && i < end; ++i)
        if (p.lines[i].kind == Line::Key)
            appendUnique(names, p.lines[i].name);
    return names;
}

// An empty section lists the section names, whatever the key; an empty key lists the section's
// keys. Both lists come back uncut.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                const QString& file)
{
    if (section.isEmpty())
        return nulTerminated(GetPrivateProfileSections(file));
    if (key.isEmpty())
        return nulTerminated(GetPrivateProfileKeys(section, file));
    const Profile p = readProfile(file);
    qsizetype end = 0;
    const qsizetype at = findSection(p, profileName(section), end);
    const qsizetype i = at < 0 ? -1 : findKey(p, at + 1, end, profileName(key));
    // The default stands in only for an absent key: "Name=" yields an empty value.
    return CutText(i < 0 ? def : p.lines[i].value, kProfileValueLength);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file)
{
    // A missing key and an empty value both fail to parse, so both give def.
    const QString text = GetPrivateProfileString(section, key, QString(), file);
    int value = def;
    return ParseProfileInt(text, value) ? value : def;
}

// Null and empty differ here. A null key erases the section and a null value deletes the key,
// while an empty value that is not null is stored as "key=".
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file)
{
    if (key.isNull())
        return EraseProfileSection(section, file);
    if (value.isNull())
        return DeleteProfileKey(section, key, file);
    return SetProfileString(section, key, value, file);
}

bool SetProfileString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const QString s = profileName(section);
    const QString k = profileName(key);
    // Tested after trimming, so a name of blanks alone is refused too. A line with no key name
    // would parse as Other and could not be found again.
    if (s.isEmpty() || k.isEmpty())
        return false;
    return changeProfile(file, [&](Profile& p) { return setKey(p, s, k, value); });
}

// Also true when the section or the file does not exist, since nothing then needs writing.
bool EraseProfileSection(const QString& section, const QString& file)
{
    const QString s = profileName(section);
    return changeProfile(file, [&](Profile& p) { return eraseSection(p, s); });
}

bool DeleteProfileKey(const QString& section, const QString& key, const QString& file)
{
    const QString s = profileName(section);
    const QString k = profileName(key);
    // Removes the key from the first section of that name, the same one the readers look in.
    return changeProfile(file, [&](Profile& p) { return deleteKey(p, s, k); });
}

} // namespace win

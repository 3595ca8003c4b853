#include "progman_menu.h"

#include "win/save_file.h"
#include "win/winexec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace install {

namespace {

QString home(const char* variable, const QString& fallback)
{
    // A relative path in the variable counts as unset: "data" gives the fallback below the home
    // folder.
    const QString v = qEnvironmentVariable(variable);
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? v : QDir::homePath() + fallback;
}

QString xmlText(const QString& s)
{
    return s.toHtmlEscaped();
}

// The reserved characters of an Exec argument, which quoting protects.
bool needsQuotes(const QString& word)
{
    // Without quotes an empty word would vanish when the words are joined.
    if (word.isEmpty())
        return true;
    for (const QChar c : word)
        if (c.isSpace() || QStringLiteral("\"'\\><~|&;$*?#()`").contains(c))
            return true;
    return false;
}

QString trimmedQuotes(const QString& arg)
{
    const QString t = arg.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    // Blanks inside the quotes survive, those outside do not.
    return t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"') ? t.mid(1, t.size() - 2) : t;
}

} // namespace

bool IsQuoteMark(const QString& text, qsizetype i)
{
    if (text.at(i) != u'"')
        return false;
    qsizetype backslashes = 0;
    while (i - backslashes > 0 && text.at(i - backslashes - 1) == u'\\')
        ++backslashes;
    return backslashes % 2 == 0;
}

QStringList SplitOutsideQuotes(const QString& text)
{
    QStringList parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsQuoteMark(text, i))
            quoted = !quoted;
        else if (text[i] == u',' && !quoted) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

MenuFolders MenuFolders::FromEnvironment()
{
    return {home("XDG_DATA_HOME", QStringLiteral("/.local/share")), home("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
}

std::optional<QList<ProgmanCommand>> ParseProgmanCommands(const QString& text)
{
    QList<ProgmanCommand> commands;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i == n)
            break;
        if (text[i] != u'[')
            return std::nullopt;
        const qsizetype open = text.indexOf(u'(', i);
        const qsizetype close = text.indexOf(u']', i);
        ProgmanCommand command;
        if (open < 0 || (close >= 0 && close < open)) {
            // A command without arguments: "[Name]".
            if (close < 0)
                return std::nullopt;
            command.Name = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else {
            // The arguments end at the first ")]" outside quotes that the end of the text, a
            // blank or the next command follows.
            qsizetype end = -1;
            bool quoted = false;
            for (qsizetype j = open + 1; j + 1 < n; ++j) {
                if (IsQuoteMark(text, j))
                    quoted = !quoted;
                if (quoted || text[j] != u')' || text[j + 1] != u']')
                    continue;
                qsizetype k = j + 2;
                while (k < n && text[k].isSpace())
                    ++k;
                if (k == n || text[k] == u'[') {
                    end = j;
                    break;
                }
            }
            if (end < 0)
                return std::nullopt;
            command.Name = text.mid(i + 1, open - i - 1).trimmed();
            command.Args = SplitOutsideQuotes(text.mid(open + 1, end - open - 1));
            i = end + 2;
        }
        if (command.Name.isEmpty())
            return std::nullopt;
        const bool addItem = command.Name.compare(QStringLiteral("AddItem"), Qt::CaseInsensitive) == 0;
        for (qsizetype a = 0; a < command.Args.size(); ++a)
            command.Args[a] = addItem && a == 0 ? command.Args[a].trimmed() : trimmedQuotes(command.Args[a]);
        commands.append(command);
    }
    return commands;
}

QString DesktopExec(const QStringList& words)
{
    // Escaping happens in two layers, and their order matters: first the quoting of each word,
    // then DesktopString over the joined line, which doubles the backslashes the first layer
    // added. The word a$b becomes "a\$b" and is stored as "a\\$b", quotes included.
    QStringList out;
    for (const QString& word : words) {
        QString w;
        if (needsQuotes(word)) {
            w = u'"';
            for (const QChar c : word) {
                if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                    w += u'\\';
                w += c;
            }
            w += u'"';
        } else {
            w = word;
        }
        // A single "%" would start a field code in an Exec value, so 50% is written as 50%%.
        out.append(w.replace(u'%', QStringLiteral("%%")));
    }
    return DesktopString(out.join(u' '));
}

QString DesktopString(const QString& value)
{
    QString out;
    // Readers skip blanks after the "=" of an entry, so only a blank at position 0 is escaped; two
    // leading blanks become "\s" and a plain blank.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString MenuId(const QString& name)
{
    // Case is folded before comparing and hashing, so "Tools" and "TOOLS" share one id.
    const QString lower = name.toLower();
    QString slug;
    // A run of other characters becomes a single "-", and none is put at the start: "C++ & C"
    // gives "c-c".
    for (const QChar c : lower) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    // Equal means that nothing but case was lost: "Tools" gives "tools". "My Tools" gives
    // "my-tools-" and eight hex digits, which keeps it apart from a group really called
    // "my-tools".
    if (slug == lower && !slug.isEmpty())
        return slug;
    const QByteArray hash = QCryptographicHash::hash(lower.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    // A name without any ASCII letter or digit has an empty slug and is known by its hash alone.
    return (slug.isEmpty() ? QString() : slug + u'-') + QString::fromLatin1(hash);
}

TMenuWriter::TMenuWriter(MenuFolders folders) : m_folders(std::move(folders)) {}

QString TMenuWriter::DirectoryFile(const QString& group) const
{
    return m_folders.DataHome + QStringLiteral("/desktop-directories/vornalis-") + MenuId(group) + QStringLiteral(".directory");
}

QString TMenuWriter::MenuFile(const QString& group) const
{
    return m_folders.ConfigHome + QStringLiteral("/menus/applications-merged/vornalis-") + MenuId(group) + QStringLiteral(".menu");
}

QString TMenuWriter::ItemFile(const QString& group, const QString& item) const
{
    return m_folders.DataHome + QStringLiteral("/applications/vornalis-") + MenuId(group) + QStringLiteral("--")
           + MenuId(item) + QStringLiteral(".desktop");
}

bool TMenuWriter::save(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!win::SaveFile(path, bytes, &reason)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

bool TMenuWriter::writeMenu(const QString& group)
{
    const QString id = QStringLiteral("vornalis-") + MenuId(group);
    // MenuId never yields "--", so the prefix picks this group's items alone: "vornalis-a--" does
    // not match the files of group "a-b", which start with "vornalis-a-b--".
    const QString prefix = id + QStringLiteral("--");
    QString items;
    // Items added by earlier runs are found here too and stay in the menu.
    const QStringList files = QDir(m_folders.DataHome + QStringLiteral("/applications"))
                                  .entryList({prefix + QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        items += QStringLiteral("      <Filename>%1</Filename>\n").arg(xmlText(f));
    // The Directory element has to name the file that DirectoryFile gives; both are built from the
    // same prefix and MenuId, so change them together.
    const QString xml =
        QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                       "<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n"
                       "    <Name>%1</Name>\n"
                       "    <Directory>%1.directory</Directory>\n"
                       "    <Include>\n%2    </Include>\n"
                       "  </Menu>\n"
                       "</Menu>\n")
            .arg(xmlText(id), items);
    return save(MenuFile(group), xml.toUtf8());
}

bool TMenuWriter::CreateGroup(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        m_error = QStringLiteral("A group needs a name.");
        return false;
    }
    const QByteArray directory = QStringLiteral("[Desktop Entry]\nType=Directory\nName=%1\n").arg(DesktopString(name)).toUtf8();
    // For a group that exists already, writeMenu lists its items again, so creating it twice loses
    // none.
    if (!save(DirectoryFile(name), directory) || !writeMenu(name))
        return false;
    // Set only after both files are written; on failure the earlier group stays current.
    m_current = name;
    return true;
}

bool TMenuWriter::ShowGroup(const QString& name)
{
    // A menu shows itself; the group only becomes the current one.
    if (!QFileInfo::exists(DirectoryFile(name))) {
        m_error = QStringLiteral("No group %1.").arg(name);
        return false;
    }
    m_current = name;
    return true;
}

bool TMenuWriter::AddItem(const QString& commandLine, const QString& name, const QString& iconFile)
{
    if (m_current.isEmpty()) {
        m_error = QStringLiteral("No group to add the item to.");
        return false;
    }
    QStringList words = win::SplitCommandLine(commandLine);
    if (words.isEmpty() || words.first().isEmpty()) {
        m_error = QStringLiteral("An item needs a command line.");
        return false;
    }
    // An item without a name is named after its program file.
    const QString shown = name.isEmpty() ? QFileInfo(words.first()).completeBaseName() : name;
    // An icon file without a folder lies beside the item's program, as the installer puts a
    // program's picture with it; the menu wants the whole path.
    QString icon = iconFile;
    if (!icon.isEmpty() && !icon.contains(u'/') && QDir::isAbsolutePath(words.first()))
        icon = QFileInfo(words.first()).absolutePath() + u'/' + icon;
    // Some desktops look for the program before they undo "%%", so a program whose path holds a
    // "%" is started by a shell as its own $0, which hands every word on unchanged.
    if (words.first().contains(u'%'))
        words = QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\"")} + words;
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                        .arg(DesktopString(shown), DesktopExec(words));
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(DesktopString(icon));
    return save(ItemFile(m_current, shown), entry.toUtf8()) && writeMenu(m_current);
}

bool TMenuWriter::Execute(const QString& text)
{
    // Parsing comes before any action, so a text that is malformed only at its end changes
    // nothing.
    const auto commands = ParseProgmanCommands(text);
    if (!commands) {
        m_error = QStringLiteral("Not a group command: %1").arg(text.trimmed());
        return false;
    }
    for (const ProgmanCommand& c : *commands) {
        // value() gives an empty string for a missing argument: "[AddItem(a.exe)]" arrives with
        // empty name and icon.
        const QString arg0 = c.Args.value(0);
        bool done = false;
        if (c.Name.compare(QStringLiteral("CreateGroup"), Qt::CaseInsensitive) == 0)
            done = CreateGroup(arg0);
        else if (c.Name.compare(QStringLiteral("ShowGroup"), Qt::CaseInsensitive) == 0)
            done = ShowGroup(arg0);
        else if (c.Name.compare(QStringLiteral("AddItem"), Qt::CaseInsensitive) == 0)
            done = AddItem(arg0, c.Args.value(1), c.Args.value(2));
        else
            m_error = QStringLiteral("Unknown command %1.").arg(c.Name);
        if (!done)
            return false;
    }
    return true;
}

} // namespace install

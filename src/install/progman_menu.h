#pragma once
// What the progman service makes of the group commands: freedesktop menu entries. A group is a
// ".directory" file and a merged ".menu" that lists its items; an item is a ".desktop" file.
//
//   $XDG_DATA_HOME/desktop-directories/vornalis-<group>.directory
//   $XDG_CONFIG_HOME/menus/applications-merged/vornalis-<group>.menu
//   $XDG_DATA_HOME/applications/vornalis-<group>--<item>.desktop
//
// <group> and <item> are the names in lower-case ASCII letters, digits and "-", followed by a
// short hash of the name when that loses anything, so that every name has its own files.
#include <QString>
#include <QStringList>

#include <optional>

namespace install {

struct MenuFolders {
    QString DataHome;   // $XDG_DATA_HOME, else ~/.local/share
    QString ConfigHome; // $XDG_CONFIG_HOME, else ~/.config
    static MenuFolders FromEnvironment();
};

// One command of an execute text: "[Name(arg,arg,...)]".
struct ProgmanCommand {
    QString Name;
    QStringList Args;
};

// Whether the double quote at i opens or closes a quoted part, as win::SplitCommandLine reads a
// command line: a quote after an odd number of backslashes belongs to the text.
bool IsQuoteMark(const QString& text, qsizetype i);
// The text split at every comma that stands outside double quotes.
QStringList SplitOutsideQuotes(const QString& text);

// The commands of an execute text, which may hold several one after another. A comma or ")"
// inside double quotes belongs to its argument; an argument that is wholly quoted loses its
// quotes, except the first of AddItem, a command line whose quotes group its words. Nothing when
// the text is not a list of commands.
std::optional<QList<ProgmanCommand>> ParseProgmanCommands(const QString& text);

// The Exec value of a desktop entry that runs exactly the words given.
QString DesktopExec(const QStringList& words);
// A string value of a desktop entry: backslashes, line ends, tabs and a leading blank escaped.
QString DesktopString(const QString& value);
// The file-name part for a name (see above).
QString MenuId(const QString& name);

// Carries out the group commands. CreateGroup makes (or keeps) the group and makes it the
// current one, ShowGroup makes it current, AddItem adds an item to the current group (an item of
// the same name is replaced, so that installing again leaves one entry).
class TMenuWriter {
public:
    explicit TMenuWriter(MenuFolders folders = MenuFolders::FromEnvironment());

    // True when every command of the text was carried out.
    bool Execute(const QString& text);

    bool CreateGroup(const QString& name);
    bool ShowGroup(const QString& name);
    bool AddItem(const QString& commandLine, const QString& name, const QString& iconFile);

    QString DirectoryFile(const QString& group) const;
    QString MenuFile(const QString& group) const;
    QString ItemFile(const QString& group, const QString& item) const;
    // Why the last command failed.
    const QString& Error() const { return m_error; }

private:
    bool writeMenu(const QString& group);
    bool save(const QString& path, const QByteArray& bytes);

    MenuFolders m_folders;
    QString m_current;
    QString m_error;
};

} // namespace install

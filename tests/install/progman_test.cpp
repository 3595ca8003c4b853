// Program groups: TProgMan's commands, their conversation with the progman service, and the menu
// entries the service writes.
#include "install_fixture.h"

#include "support/file_size_limit.h"

#include "install/progman.h"
#include "install/progman_menu.h"
#include "install/progman_service.h"
#include "vcl/dde.h"
#include "win/winexec.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using install::TActivateType;
using install::TMenuWriter;
using install::TProgMan;

TEST(ProgManCommands, ItemLinesBecomeAddItemCommands)
{
    struct Case {
        QString line;
        QString command;
    };
    const Case cases[] = {
        {"/opt/app/run", "[AddItem(/opt/app/run)]\r\n"},
        {"/opt/app/run -x,My App", "[AddItem(/opt/app/run -x,My App)]\r\n"},
        {"/opt/app/run,My App,", "[AddItem(/opt/app/run,My App)]\r\n"},
        {"/opt/app/run,,/opt/app/icon.png", "[AddItem(/opt/app/run,,/opt/app/icon.png)]\r\n"},
        {"/opt/app/run,Name,icon,fourth,fifth", "[AddItem(/opt/app/run,Name,icon)]\r\n"},
        {"", "[AddItem()]\r\n"},
        // A comma inside double quotes belongs to its field; an escaped quote does not end them.
        {"\"/opt/a,b\"/run -x,Name", "[AddItem(\"/opt/a,b\"/run -x,Name)]\r\n"},
        {"\"/opt/a\\\",b\"/run,Name,icon", "[AddItem(\"/opt/a\\\",b\"/run,Name,icon)]\r\n"},
        {"\"/opt/a\\\\\"/run,Name", "[AddItem(\"/opt/a\\\\\"/run,Name)]\r\n"},
    };
    for (const Case& c : cases) {
        QString commandLine, name, icon;
        TProgMan::SplitItem(c.line, commandLine, name, icon);
        EXPECT_EQ(TProgMan::AddItemCommand(commandLine, name, icon), c.command) << c.line.toStdString();
    }
}

TEST(ProgManCommands, GroupCommandsAndTheirLimit)
{
    EXPECT_EQ(TProgMan::CreateGroupCommand("Vornalis"), "[CreateGroup(Vornalis)]\r\n");
    const std::pair<TActivateType, QString> shows[] = {
        {TActivateType::activateNormalSize, "[ShowGroup(G,1)]\r\n"},
        {TActivateType::activateAndIconize, "[ShowGroup(G,2)]\r\n"},
        {TActivateType::activateMaximize, "[ShowGroup(G,3)]\r\n"},
        {TActivateType::iconizeNoActivate, "[ShowGroup(G,7)]\r\n"},
    };
    for (const auto& [type, text] : shows)
        EXPECT_EQ(TProgMan::ShowGroupCommand("G", type), text);
    // A long command is handed over whole: cut short, it would name another program.
    const QString whole = TProgMan::AddItemCommand(QString(260, u'x'), "Name", QString());
    EXPECT_EQ(whole, "[AddItem(" + QString(260, u'x') + ",Name)]\r\n");
}

class ProgManConversation : public support::InstallerTest {};

TEST_F(ProgManConversation, CreateItemsHandsEveryCommandOverInOrder)
{
    // The test plays the progman service itself, so the conversation finds a server that is
    // already running and the commands can be compared as text.
    vcl::DdeServer server("progman");
    QStringList received;
    // Returning true accepts the command; the test expects no error callback in that case.
    server.OnExecute = [&](const QString&, const QString& command) {
        received.append(command);
        return true;
    };
    ASSERT_TRUE(server.Start());
    // The second round has no items: the group must still be created and shown, with nothing sent
    // after that.
    for (const QStringList& items : {QStringList{"/a/run,A", "/b/run,,/b/icon"}, QStringList{}}) {
        received.clear();
        TProgMan progman;
        progman.programGroup = "Group";
        progman.ShowGroup = TActivateType::iconizeNoActivate;
        progman.SetProgramItems(items);
        // The handlers are set before CreateItems, because that call is what sends the commands
        // and reports failures.
        int errors = 0;
        progman.OnGroupError = [&](QObject*) { ++errors; };
        progman.OnItemError = [&](QObject*) { ++errors; };
        progman.CreateItems();
        QStringList expected{"[CreateGroup(Group)]\r\n", "[ShowGroup(Group,7)]\r\n"};
        if (!items.isEmpty())
            expected << "[AddItem(/a/run,A)]\r\n" << "[AddItem(/b/run,,/b/icon)]\r\n";
        // Waits for the number of commands first; the comparison after it then checks their text
        // and order.
        EXPECT_TRUE(support::WaitFor([&] { return received.size() == expected.size(); }));
        EXPECT_EQ(received, expected);
        EXPECT_EQ(errors, 0);
        // CreateItems closes its conversation before it returns, so the object can be used again
        // without an open link.
        EXPECT_FALSE(progman.Connected());
    }
}

// The group's two commands, create and show, lead to one OnGroupError between them, while the
// three items bring one OnItemError each. A failed group does not stop the items from being tried.
TEST_F(ProgManConversation, WithoutAServiceEveryCommandReportsItsError)
{
    // Nothing serves progman and no progman program can be started from here.
    const QString empty = Root() + "/empty";
    QDir().mkpath(empty);
    // Both the module folder and PATH lead to the empty folder; leaving either as it was could let
    // a real progman program be started and the errors stay away.
    win::SetModuleFolder(empty);
    support::ScopedEnv env;
    env.Set("PATH", empty);
    TProgMan progman;
    progman.programGroup = "Group";
    progman.SetProgramItems({"/a", "/b", "/c"});
    QList<QObject*> groupErrors, itemErrors;
    progman.OnGroupError = [&](QObject* sender) { groupErrors.append(sender); };
    progman.OnItemError = [&](QObject* sender) { itemErrors.append(sender); };
    progman.CreateItems();
    // The sender handed to the handler is the TProgMan object itself.
    EXPECT_EQ(groupErrors, QList<QObject*>{&progman});
    EXPECT_EQ(itemErrors.size(), 3);
    // Without handlers the failure is silent.
    TProgMan quiet;
    quiet.programGroup = "Group";
    quiet.CreateItems();
}

TEST(ProgmanParse, ReadsTheCommandsOfAnExecuteText)
{
    struct Case {
        QString text;
        QStringList names;
        QList<QStringList> args;
    };
    const Case cases[] = {
        {"[CreateGroup(Vornalis)]\r\n", {"CreateGroup"}, {{"Vornalis"}}},
        {"[CreateGroup(\"A, B\")][ShowGroup(A, B,1)]", {"CreateGroup", "ShowGroup"}, {{"A, B"}, {"A", "B", "1"}}},
        {"[AddItem(\"/opt/my app/run\" -x,Run (fast),/i.png)]", {"AddItem"}, {{"\"/opt/my app/run\" -x", "Run (fast)", "/i.png"}}},
        {"[AddItem(/bin/echo a)b,Name)]", {"AddItem"}, {{"/bin/echo a)b", "Name"}}},
        // An escaped quote stays inside the quoted part, with the comma and ")]" after it.
        {"[AddItem(\"/opt/a\\\",b)]\"/run,Name)]", {"AddItem"}, {{"\"/opt/a\\\",b)]\"/run", "Name"}}},
        {"[AddItem(\"/opt/a\\\\\"/run,Name)]", {"AddItem"}, {{"\"/opt/a\\\\\"/run", "Name"}}},
        {"[Reload]", {"Reload"}, {{}}},
    };
    for (const Case& c : cases) {
        const auto commands = install::ParseProgmanCommands(c.text);
        ASSERT_TRUE(commands.has_value()) << c.text.toStdString();
        ASSERT_EQ(commands->size(), c.names.size()) << c.text.toStdString();
        for (qsizetype i = 0; i < commands->size(); ++i) {
            EXPECT_EQ(commands->at(i).Name, c.names[i]);
            EXPECT_EQ(commands->at(i).Args, c.args[i]) << c.text.toStdString();
        }
    }
    for (const QString bad : {"CreateGroup(x)", "[CreateGroup(x)", "[(x)]", "[AddItem(x)] trailing"})
        EXPECT_FALSE(install::ParseProgmanCommands(bad).has_value()) << bad.toStdString();
}

TEST(ProgmanMenu, IdsAreSafeFileNamesThatKeepNamesApart)
{
    // Letter case is folded, so these two spellings share one id and thus one entry. A name that
    // would lose more than its case, such as a blank turned into a hyphen, gets a suffix, which
    // keeps "My App" and "My-App" apart.
    EXPECT_EQ(install::MenuId("Vornalis"), "vornalis");
    EXPECT_EQ(install::MenuId("VORNALIS"), "vornalis");
    EXPECT_TRUE(install::MenuId("My App").startsWith("my-app-"));
    EXPECT_NE(install::MenuId("My App"), install::MenuId("My-App"));
    EXPECT_NE(install::MenuId("Ärger"), install::MenuId("Arger"));
    // The ids become parts of file names, so a slash or dots from a group name must not reach
    // them, and a name without any ASCII letters must still give an id.
    for (const QString name : {"../../etc/passwd", "a/b", "\"quoted\"", "日本語"}) {
        const QString id = install::MenuId(name);
        EXPECT_FALSE(id.isEmpty());
        EXPECT_FALSE(id.contains(u'/')) << id.toStdString();
        EXPECT_FALSE(id.contains(u'.')) << id.toStdString();
    }
}

class ProgmanMenuFiles : public support::InstallerTest {
protected:
    // desktop-file-validate's findings for a file; empty when it passes.
    static QString Validate(const QString& path)
    {
        // Both output streams are joined, so a finding is seen whichever one it is written to. A
        // non-zero exit code or the word "error" fails the file; a mere warning with exit code 0
        // passes.
        QProcess p;
        p.start("desktop-file-validate", {path});
        if (!p.waitForFinished(10000))
            return "desktop-file-validate did not finish";
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode() == 0 && !out.contains("error") ? QString() : out + " (exit " + QString::number(p.exitCode()) + ")";
    }

};

TEST_F(ProgmanMenuFiles, GroupAndItemsAreValidEntriesThatRunExactlyTheirCommand)
{
    // A program in a folder whose name holds blanks, "%", a backslash and non-ASCII letters (a
    // command line has no way to hold a double quote inside a word).
    const QString folder = Root() + "/my odd 100% back\\slash Ünï";
    const QString program = folder + "/record it";
    const QString recorded = Root() + "/args.txt";
    support::WriteScript(program, recorded);

    TMenuWriter writer(install::MenuFolders::FromEnvironment());
    ASSERT_TRUE(writer.CreateGroup("Mÿ Group")) << writer.Error().toStdString();
    struct Case {
        QString commandLine, name, icon;
        QStringList args;
    };
    const Case cases[] = {
        {"\"" + program + "\" plain \"two words\" 50% $HOME `x` a\\b 'q' ;&|<>*?#()~", "Run \"it\" 100% Ünï",
         Root() + "/icons/my icon.png",
         {"plain", "two words", "50%", "$HOME", "`x`", "a\\b", "'q'", ";&|<>*?#()~"}},
        {"\"" + program + "\" \"\"", " leading blank", QString(), {""}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writer.AddItem(c.commandLine, c.name, c.icon)) << writer.Error().toStdString();
        const QString file = writer.ItemFile("Mÿ Group", c.name);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(Validate(file), QString()) << c.name.toStdString();
        EXPECT_EQ(support::LaunchEntry(file, recorded), c.args) << c.name.toStdString();
    }
    const QString first = QString::fromUtf8(support::ReadFile(writer.ItemFile("Mÿ Group", cases[0].name)));
    EXPECT_TRUE(first.contains("\nName=Run \"it\" 100% Ünï\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("\nIcon=" + Root() + "/icons/my icon.png\n")) << first.toStdString();
    const QString second = QString::fromUtf8(support::ReadFile(writer.ItemFile("Mÿ Group", cases[1].name)));
    EXPECT_TRUE(second.contains("\nName=\\sleading blank\n")) << second.toStdString();
    EXPECT_FALSE(second.contains("Icon="));

    EXPECT_EQ(Validate(writer.DirectoryFile("Mÿ Group")), QString());
    EXPECT_TRUE(support::ReadFile(writer.DirectoryFile("Mÿ Group")).contains("\nName=Mÿ Group\n"));
    // The merged menu lists both items under the group's directory entry.
    const QString menu = QString::fromUtf8(support::ReadFile(writer.MenuFile("Mÿ Group")));
    EXPECT_TRUE(menu.contains("<Directory>vornalis-" + install::MenuId("Mÿ Group") + ".directory</Directory>"));
    for (const Case& c : cases)
        EXPECT_TRUE(menu.contains("<Filename>" + QFileInfo(writer.ItemFile("Mÿ Group", c.name)).fileName() + "</Filename>"));
    EXPECT_TRUE(menu.startsWith("<!DOCTYPE Menu"));
}

TEST_F(ProgmanMenuFiles, AnIconWithoutAFolderLiesBesideTheProgram)
{
    TMenuWriter writer(install::MenuFolders::FromEnvironment());
    ASSERT_TRUE(writer.CreateGroup("G"));
    struct Case {
        QString commandLine, icon, expected;
    };
    const Case cases[] = {
        {"/opt/app/run -x", "run.png", "/opt/app/run.png"},
        {"\"/opt/my app/run\"", "run.png", "/opt/my app/run.png"},
        {"/opt/app/run", "/usr/share/icons/run.png", "/usr/share/icons/run.png"},
        {"xdg-open /opt/app/help.html", "help-browser", "help-browser"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writer.AddItem(c.commandLine, "Item", c.icon)) << writer.Error().toStdString();
        const QString entry = QString::fromUtf8(support::ReadFile(writer.ItemFile("G", "Item")));
        EXPECT_TRUE(entry.contains("\nIcon=" + c.expected + "\n")) << entry.toStdString();
    }
}

TEST_F(ProgmanMenuFiles, CommandsActOnTheCurrentGroup)
{
    TMenuWriter writer(install::MenuFolders::FromEnvironment());
    // AddItem names no group of its own; it goes to the one last created or shown, and fails while
    // there is none.
    EXPECT_FALSE(writer.Execute("[AddItem(/bin/true,Orphan)]")) << "no group yet";
    // ShowGroup does not create a group, and a command the writer does not know makes Execute
    // fail.
    EXPECT_FALSE(writer.Execute("[ShowGroup(Nowhere,1)]"));
    EXPECT_FALSE(writer.Execute("[DeleteGroup(x)]"));
    EXPECT_TRUE(writer.Execute("[CreateGroup(One)]\r\n[ShowGroup(One,1)]\r\n[AddItem(/bin/true,Same)]\r\n"));
    // With no name given, the entry is named after the program: /bin/true becomes "true" in the
    // file name below.
    EXPECT_TRUE(writer.Execute("[CreateGroup(Two)]\r\n[AddItem(/bin/true)]\r\n"));
    // Installing again replaces the entry of the same name.
    EXPECT_TRUE(writer.Execute("[ShowGroup(One,1)][AddItem(/bin/false,Same)]"));
    const QStringList files = QDir(DataHome() + "/applications").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"vornalis-one--same.desktop", "vornalis-two--true.desktop"}));
    EXPECT_TRUE(support::ReadFile(DataHome() + "/applications/vornalis-one--same.desktop").contains("Exec=/bin/false\n"));
}

TEST_F(ProgmanMenuFiles, AnEntryCutShortByTheFileSizeLimitFailsAndKeepsTheOldOne)
{
    TMenuWriter writer(install::MenuFolders::FromEnvironment());
    ASSERT_TRUE(writer.CreateGroup("G"));
    ASSERT_TRUE(writer.AddItem("/bin/true", "Item", QString())) << writer.Error().toStdString();
    const QString entry = writer.ItemFile("G", "Item");
    const QByteArray old = support::ReadFile(entry);
    bool added = true;
    {
        support::FileSizeLimit full(64);
        added = writer.AddItem("/bin/true " + QString(4000, u'x'), "Item", QString());
    }
    EXPECT_FALSE(added) << "the cut entry was reported as written";
    EXPECT_TRUE(writer.Error().startsWith("Cannot write " + entry + ": ")) << writer.Error().toStdString();
    EXPECT_EQ(support::ReadFile(entry), old);
    EXPECT_EQ(QDir(DataHome() + "/applications").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(entry).fileName()});
}

TEST_F(ProgmanMenuFiles, TheServiceIsStartedByTheConversationAndEndsWithIt)
{
    // The module folder is where the conversation finds the progman program to start; the test
    // runs no server of its own.
    win::SetModuleFolder(VORNALIS_DIST_DIR);
    TProgMan progman;
    progman.programGroup = "Vornalis";
    progman.SetProgramItems({"/opt/Vornalis/VORNALIS,Vornalis"});
    int errors = 0;
    progman.OnGroupError = [&](QObject*) { ++errors; };
    progman.OnItemError = [&](QObject*) { ++errors; };
    progman.CreateItems();
    EXPECT_EQ(errors, 0);
    // This writer writes nothing here; it works out the paths at which the service should have put
    // its files.
    TMenuWriter files(install::MenuFolders::FromEnvironment());
    // The service works in its own time after taking the commands, so the item's file, which
    // belongs to the last command, is waited for before the group's files are checked.
    EXPECT_TRUE(support::WaitFor([&] { return QFile::exists(files.ItemFile("Vornalis", "Vornalis")); }));
    EXPECT_TRUE(QFile::exists(files.DirectoryFile("Vornalis")));
    EXPECT_TRUE(QFile::exists(files.MenuFile("Vornalis")));
    // The last conversation closed: the service ends and takes its socket with it.
    const QString socket = vcl::DdeSocketPath("progman");
    EXPECT_TRUE(support::WaitFor([&] { return !QFile::exists(socket); }));
}

TEST_F(ProgmanMenuFiles, AServiceNobodyTalksToEndsByItself)
{
    install::TProgmanService service;
    // Set before Start, and short to keep the test quick; the wait of 2000 ms allows forty times
    // as long.
    service.IdleMs = 50;
    bool finished = false;
    QObject::connect(&service, &install::TProgmanService::Finished, [&] { finished = true; });
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(support::WaitFor([&] { return finished; }, 2000));
}

} // namespace

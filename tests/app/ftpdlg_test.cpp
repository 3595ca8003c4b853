/*
 * Drives the main window's FTP command from the button click to the arguments that the started
 * program receives. The fixture writes an ini file, opens the window, clicks the command and works
 * the modal dialog from a callback, while a recorder takes the place of the FTP program and notes
 * its arguments. Tests then compare what the dialog proposed, what the [FTP_History] section holds
 * and what the recorder got. The proposal is the result of DefaultRemoteTarget, tested directly at
 * the start, unless the history has an entry for the page. The order that has to hold is check,
 * store, start: a refused target or a failed write starts no program.
 */
#include "tools_fixture.h"

#include "app/ftpdlg.h"
#include "db/table.h"
#include "support/modal.h"
#include "vcl/inifiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

using tools_test::ToolsTest;

TEST(DefaultRemoteTarget, JoinsFolderAndFileNameAndAddsTheTrailingL)
{
    // The rows cover the joint (a slash is added unless the folder ends in one or is a bare
    // "host:"), the file name cut from a path with either kind of slash, and the encoding. A
    // percent sign in the name is itself encoded, because the name is taken literally: "a%20b.htm"
    // becomes "a%2520b.htm" and then gets its l.
    const struct {
        const char* remoteDir;
        const char* page;
        bool trail;
        const char* target;
    } cases[] = {
        {"/www/pages", "C:\\WEB\\PAGE.HTM", true, "/www/pages/PAGE.HTMl"},
        {"/www/pages/", "C:\\WEB\\PAGE.HTM", true, "/www/pages/PAGE.HTMl"},
        {"host:", "/web/Page.htm", true, "host:Page.htm" "l"},
        {"", "/web/PAGE.HTM", true, "/PAGE.HTMl"},
        {"/www/pages", "/web/PAGE.HTM", false, "/www/pages/PAGE.HTM"},
        {"ftp://host/dir/", "/web/a.htm", true, "ftp://host/dir/a.html"},
        // In a URL the name is percent-encoded; a host:/dir target holds it as it is.
        {"ftp://host/dir/", "/web/news#1.htm", true, "ftp://host/dir/news%231.html"},
        {"sftp://host/d", "/web/what?.htm", false, "sftp://host/d/what%3F.htm"},
        {"ftps://host/", "/web/a%20b.htm", true, "ftps://host/a%2520b.html"},
        {"ftp://host", "/web/my page.htm", true, "ftp://host/my%20page.html"},
        {"host:/d/", "/web/my page#1.htm", true, "host:/d/my page#1.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::DefaultRemoteTarget(QString::fromUtf8(c.remoteDir), QString::fromUtf8(c.page), c.trail),
                  QString::fromUtf8(c.target))
            << c.remoteDir << " " << c.page;
}

// Holds one page and one recorder program per test. setUp() comes first, then transfer() for each
// run of the command; history() reads the result back from disk, not from the window.
class FtpDialogTest : public ToolsTest {
protected:
    // The page's file exists; the FTP program records its arguments.
    void setUp(const QString& history, const QString& remoteDir = QStringLiteral("/www/pages"), bool trail = true)
    {
        page = makeFile(folder.File(QStringLiteral("web/PAGE.HTM")));
        lower = page.toLower();
        addPage(QStringLiteral("Page"), page, 1);
        record = folder.File(QStringLiteral("args"));
        ftp = makeRecorder(folder.File(QStringLiteral("bin/ws_ftp.exe")), record);
        // Written before open(), so the window starts with this configuration; a test that changes
        // the ini file later has to call ReadConfig() itself. The four values go in with one arg()
        // call, which replaces in a single pass, so a "%1" inside the history text would stay as
        // it is.
        writeIni(QStringLiteral("[Configuration]\nFtp=%1\nRemoteDir=%2\nTrail=%3\n[FTP_History]\n%4")
                     .arg(ftp, remoteDir, trail ? QStringLiteral("1") : QStringLiteral("0"), history));
        open();
    }

    // What the dialog showed when it opened, copied out because the dialog is closed by the time a
    // test looks at it.
    struct Seen {
        QString caption, label, text;
        QStringList list;
        // 0 means that no history entry belongs to the page, otherwise it is the entry's number
        // counted from 1. The -1 remains only if the dialog did not run, so it cannot be mistaken
        // for "no entry".
        int tag = -1;
        bool okFocused = false;
        Qt::WindowFlags flags;
    };

    // Runs the transfer command; act works on the dialog before OK is pressed (ok false: Cancel).
    Seen transfer(const std::function<void(app::TfrmftpDlg*)>& act = {}, bool ok = true)
    {
        Seen seen;
        // Has to be armed before the click below: the click runs the dialog's modal loop and
        // returns only after the dialog has closed, by which time this callback has filled seen.
        support::WhenModal modal([&](QWidget* w) {
            auto* d = qobject_cast<app::TfrmftpDlg*>(w);
            ASSERT_NE(d, nullptr);
            seen.caption = d->windowTitle();
            seen.label = d->Label1->text();
            seen.text = d->cbFtpLoc->currentText();
            for (int i = 0; i < d->cbFtpLoc->count(); ++i)
                seen.list << d->cbFtpLoc->itemText(i);
            seen.tag = d->cbFtpLoc->property("Tag").toInt();
            // The focus reaches the window only once it is active, which comes a moment after it
            // shows (later on a loaded machine).
            seen.okFocused = support::WaitFor([&] { return d->isActiveWindow() && d->OKBtn->hasFocus(); });
            seen.flags = d->windowFlags();
            // Runs after the snapshot, so seen holds what the dialog proposed and not what the
            // test typed.
            if (act)
                act(d);
            (ok ? d->OKBtn : d->CancelBtn)->click();
        });
        window->sbFtp->click();
        return seen;
    }

    // The history as the ini file holds it, "key=value" in file order.
    QStringList history() const
    {
        // A new TIniFile for each call, so the answer reflects the file as it is now. The Count
        // line is part of the result: an empty history reads as the single line "Count=0".
        vcl::TIniFile ini(folder.IniFile());
        QStringList lines;
        ini.ReadSectionValues(QStringLiteral("FTP_History"), lines);
        return lines;
    }

    // page is the path as created and lower the same path in lower case; record is the file in
    // which the program at ftp leaves its arguments.
    QString page, lower, record, ftp;
};

TEST_F(FtpDialogTest, ProposesTheDefaultTargetAndStartsTheProgramWithIt)
{
    setUp(QStringLiteral("Count=0\n"));
    ASSERT_TRUE(window->sbFtp->isEnabled());
    ASSERT_TRUE(window->Ftp1->isEnabled());
    const Seen seen = transfer();
    EXPECT_EQ(seen.caption, QStringLiteral("FTP"));
    // The label shows the full local path, on a line of its own with three spaces before it.
    EXPECT_EQ(seen.label, QStringLiteral("Transfer file :\r\n\r\n   ") + page + QStringLiteral(" to:"));
    EXPECT_EQ(seen.text, QStringLiteral("/www/pages/PAGE.HTMl"));
    EXPECT_TRUE(seen.list.isEmpty());
    EXPECT_EQ(seen.tag, 0);
    EXPECT_TRUE(seen.okFocused);
    // A dialog border that stays on top.
    EXPECT_TRUE(seen.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
    // Two separate arguments: the page's path with "local:" in front, then the target exactly as
    // the dialog showed it.
    EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + page, QStringLiteral("/www/pages/PAGE.HTMl")}));
    // Confirming the default for a page without an entry leaves the history as it was.
    EXPECT_EQ(history(), QStringList{QStringLiteral("Count=0")});
}

// Each row gives a starting history, what the dialog must propose for it, what is typed, and the
// history expected after OK. When an entry is dropped the numbers stay without a gap: with Count=3
// and entry 1 dropped, entry 3 moves to number 1, entry 2 stays and Count becomes 2. Only the
// page's own entry is ever touched.
TEST_F(FtpDialogTest, HistoryRulesOnConfirming)
{
    // Placeholders, not paths, because the table is built before page and lower get their values;
    // fill() puts the real paths in later.
    const QString p = QStringLiteral("%1"); // the page's file
    const QString l = QStringLiteral("%2"); // the page's file in lower case, as earlier versions stored it
    const struct {
        const char* name;
        QString history;
        QString remoteDir;
        const char* typed; // nullptr: confirm what is shown
        // The remembered target if an entry matches the page, otherwise the default built from
        // remoteDir.
        QString shown;
        int tag;
        QStringList after;
    } cases[] = {
        {"another target adds an entry", "Count=1\nFile1=/o/x.htm\nRemote1=ftp://h/x\n", "/www", "ftp://h/new.html",
         "/www/PAGE.HTMl", 0,
         {"Count=2", "File1=/o/x.htm", "Remote1=ftp://h/x", "File2=" + p, "Remote2=ftp://h/new.html"}},
        {"a changed target replaces the entry's", "Count=1\nFile1=%1\nRemote1=ftp://h/old\n", "/www", "ftp://h/New",
         "ftp://h/old", 1, {"Count=1", "File1=" + p, "Remote1=ftp://h/New"}},
        {"the remembered target kept", "Count=1\nFile1=%1\nRemote1=ftp://h/old\n", "/www", nullptr, "ftp://h/old", 1,
         {"Count=1", "File1=" + p, "Remote1=ftp://h/old"}},
        {"an entry in lower case is found and takes the page's path", "Count=1\nFile1=%2\nRemote1=ftp://h/old\n",
         "/www", nullptr, "ftp://h/old", 1, {"Count=1", "File1=" + p, "Remote1=ftp://h/old"}},
        {"the exact entry wins over one in lower case",
         "Count=2\nFile1=%1\nRemote1=ftp://h/exact\nFile2=%2\nRemote2=ftp://h/lower\n", "/www", nullptr,
         "ftp://h/exact", 1, {"Count=2", "File1=" + p, "Remote1=ftp://h/exact", "File2=" + l, "Remote2=ftp://h/lower"}},
        {"the default drops the entry, the last taking its place",
         "Count=3\nFile1=%1\nRemote1=ftp://h/mine\nFile2=/o/b.htm\nRemote2=r2\nFile3=/o/c.htm\nRemote3=r3\n", "/www",
         "/www/PAGE.HTMl", "ftp://h/mine", 1,
         {"Count=2", "File1=/o/c.htm", "Remote1=r3", "File2=/o/b.htm", "Remote2=r2"}},
        {"an entry equal to today's default is shown and dropped", "Count=1\nFile1=%1\nRemote1=/www/PAGE.HTMl\n",
         "/www", nullptr, "/www/PAGE.HTMl", 1, {"Count=0"}},
        {"the last matching entry wins", "Count=2\nFile1=%1\nRemote1=first\nFile2=%1\nRemote2=second\n", "/www",
         nullptr, "second", 2, {"Count=2", "File1=" + p, "Remote1=first", "File2=" + p, "Remote2=second"}},
        {"an entry of the page's old file stays", "Count=1\nFile1=/web/old.htm\nRemote1=ftp://h/old\n", "", "h:/new",
         "/PAGE.HTMl", 0, {"Count=2", "File1=/web/old.htm", "Remote1=ftp://h/old", "File2=" + p, "Remote2=h:/new"}},
    };
    // The steps of setUp() without its ini file, since each row writes its own. One window serves
    // the whole table.
    page = makeFile(folder.File(QStringLiteral("web/PAGE.HTM")));
    lower = page.toLower();
    addPage(QStringLiteral("Page"), page, 1);
    record = folder.File(QStringLiteral("args"));
    ftp = makeRecorder(folder.File(QStringLiteral("bin/ws_ftp.exe")), record);
    open();
    auto fill = [&](QString text) { return text.replace(p, page).replace(l, lower); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No Trail key is written, and the proposed default still ends in "HTMl": a missing key
        // counts as on.
        writeIni(QStringLiteral("[Configuration]\nFtp=%1\nRemoteDir=%2\n[FTP_History]\n%3")
                     .arg(ftp, c.remoteDir, fill(c.history)));
        // The window is already open, so the rewritten ini file takes effect only through this
        // call.
        window->ReadConfig();
        window->initPreviewBtn(window);
        QFile::remove(record);
        const Seen seen = transfer([&](app::TfrmftpDlg* d) {
            if (c.typed)
                d->cbFtpLoc->setEditText(QString::fromUtf8(c.typed));
        });
        EXPECT_EQ(seen.text, c.shown);
        EXPECT_EQ(seen.tag, c.tag);
        QStringList after;
        for (const QString& line : c.after)
            after << fill(line);
        EXPECT_EQ(history(), after);
        const QString sent = c.typed ? QString::fromUtf8(c.typed) : c.shown;
        EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + page, sent}));
        // The record was read again from the file.
        EXPECT_EQ(window->Config.FtpHistory->Values(QStringLiteral("Count")), after[0].mid(6));
    }
}

// Needs a file system that tells "page.htm" from "PAGE.HTM". An entry in lower case may be taken
// over by a page, as in the history rules above, but not when it belongs to another page.
TEST_F(FtpDialogTest, PagesWhoseNamesDifferOnlyInCaseHaveAnEntryEach)
{
    // Two files of one folder; the first one's name is the second one's in lower case.
    const QString small = makeFile(folder.File(QStringLiteral("web/page.htm")));
    // Added ahead of setUp(), which adds the second page and then opens the window, so the window
    // starts with both.
    addPage(QStringLiteral("Small"), small, 1);
    setUp(QStringLiteral("Count=0\n"));
    const struct {
        const char* title;
        QString file;
        QString typed;
    } pages[] = {{"Small", small, QStringLiteral("ftp://h/small.html")}, {"Page", page, QStringLiteral("ftp://h/big.html")}};
    for (const auto& p : pages) {
        select(QString::fromLatin1(p.title));
        QFile::remove(record);
        const Seen seen = transfer([&](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(p.typed); });
        EXPECT_EQ(seen.tag, 0) << p.title; // the other page's entry is not this page's
        EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + p.file, p.typed}));
    }
    EXPECT_EQ(history(), (QStringList{"Count=2", "File1=" + small, "Remote1=ftp://h/small.html", "File2=" + page,
                                      "Remote2=ftp://h/big.html"}));
    // A second pass, after both entries exist, shows that each page finds its own target again. It
    // cancels, so looking does not change the history.
    for (const auto& p : pages) {
        select(QString::fromLatin1(p.title));
        EXPECT_EQ(transfer({}, false).text, p.typed) << p.title;
    }
}

TEST_F(FtpDialogTest, ListHoldsEveryRememberedTargetInHistoryOrder)
{
    // The targets are in no alphabetical order and belong to other files, so the test notices a
    // sorted list, and also a list limited to the page's own entry.
    setUp(QStringLiteral("Count=3\nFile1=/o/z.htm\nRemote1=zeta\nFile2=/o/a.htm\nRemote2=alpha\nFile3=/o/m.htm\nRemote3=mu\n"));
    const Seen seen = transfer({}, false);
    EXPECT_EQ(seen.list, (QStringList{"zeta", "alpha", "mu"}));
    EXPECT_EQ(seen.text, QStringLiteral("/www/pages/PAGE.HTMl"));
}

TEST_F(FtpDialogTest, CancelStoresAndStartsNothing)
{
    setUp(QStringLiteral("Count=0\n"));
    QFile before(folder.IniFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The raw bytes are compared, so even a rewrite with the same values in another layout would
    // be noticed.
    const QByteArray text = before.readAll();
    transfer([](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(QStringLiteral("ftp://h/other")); }, false);
    QFile after(folder.IniFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), text);
    EXPECT_TRUE(recorded(record, 300).isEmpty());
}

TEST_F(FtpDialogTest, TypedTargetIsOneArgumentAndNeverRunsAnything)
{
    setUp(QStringLiteral("Count=0\n"));
    // The first target would create the file "pwned" if a shell read it, which is checked after
    // the loop. The others hold quotes and backslashes, including one at the very end, where
    // joining and splitting a command line tends to go wrong.
    const QString typedTargets[] = {
        QStringLiteral("ftp://h/a b;touch '%1'$(touch x)").arg(folder.File(QStringLiteral("pwned"))),
        // Double quotes are kept, and cannot split the target into more arguments.
        QStringLiteral("ftp://h/a b\"c.html"),
        QStringLiteral("ftp://h/x.html\" \"ftp://other/y.html"),
        QStringLiteral("h:/dir\\ \\\"q\\"),
    };
    for (const QString& typed : typedTargets) {
        QFile::remove(record);
        transfer([&](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(typed); });
        EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + page, typed}));
    }
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("pwned"))));

    // An empty target: the program gets the page alone.
    QFile::remove(record);
    transfer([&](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(QString()); });
    // The expected list has one element: an empty second argument would make the comparison fail.
    EXPECT_EQ(recorded(record), QStringList{QStringLiteral("local:") + page});
}

TEST_F(FtpDialogTest, TargetWithALoginIsRefusedBeforeAnythingIsStoredOrStarted)
{
    setUp(QStringLiteral("Count=0\n"));
    QFile before(folder.IniFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray ini = before.readAll();
    // A login counts with or without a password, and in the host:/path form as well as in a URL.
    const QString withLogin[] = {QStringLiteral("ftp://user:secret@h/x.html"), QStringLiteral("sftp://me@h/dir/"),
                                 QStringLiteral("me:secret@h:/www/x.html")};
    for (const QString& typed : withLogin) {
        support::Scripted().Reset();
        bool stayedOpen = false;
        // Not done through transfer(), because OK leaves the dialog open here. Without the Cancel
        // below, the modal loop started by sbFtp would not end.
        support::WhenModal modal([&](QWidget* w) {
            auto* d = qobject_cast<app::TfrmftpDlg*>(w);
            ASSERT_NE(d, nullptr);
            d->cbFtpLoc->setEditText(typed);
            d->OKBtn->click();
            // Read between the two clicks, as after Cancel the dialog is hidden in any case.
            stayedOpen = d->isVisible();
            d->CancelBtn->click();
        });
        window->sbFtp->click();
        EXPECT_TRUE(stayedOpen) << typed.toStdString();
        ASSERT_EQ(support::Scripted().Boxes.size(), 1) << typed.toStdString();
        EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
        EXPECT_TRUE(support::Scripted().Texts().value(0).contains(QStringLiteral("~/.netrc")));
    }
    QFile after(folder.IniFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), ini);
    EXPECT_TRUE(recorded(record, 300).isEmpty());

    // An "@" of the path is no login.
    transfer([](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(QStringLiteral("ftp://h/a@b.html")); });
    EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + page, QStringLiteral("ftp://h/a@b.html")}));
}

TEST_F(FtpDialogTest, LongTargetReachesTheProgramWhole)
{
    setUp(QStringLiteral("Count=0\n"));
    // 11 + 240 + 7 = 258 characters, so the target alone is already longer than the 255 checked
    // below.
    const QString typed = QStringLiteral("ftp://host/") + QString(240, u'd') + QStringLiteral("/p.html");
    ASSERT_GT((ftp + page + typed).size(), 255);
    transfer([&](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(typed); });
    EXPECT_EQ(recorded(record), (QStringList{QStringLiteral("local:") + page, typed}));
}

TEST_F(FtpDialogTest, MissingProgramOrPageShowsItsMessageAndNoDialog)
{
    setUp(QStringLiteral("Count=0\n"));
    // A recorder is made at this path too, yet the command reports it as not found: the program's
    // file name matters, not only that the file exists.
    window->Config.Ftp = makeRecorder(folder.File(QStringLiteral("bin/upload")), record);
    window->sbFtp->click();
    // The valid program is put back so that the second attempt gets past the program check and
    // fails on the page.
    window->Config.Ftp = ftp;
    QFile::remove(page);
    window->Ftp1->trigger();
    EXPECT_EQ(support::Scripted().Texts(),
              (QStringList{QStringLiteral("Hmm... I cannot find Ws_Ftp: upload"), QStringLiteral("Bummer! Cannot find: ") + page}));
    EXPECT_TRUE(recorded(record, 300).isEmpty());
}

TEST_F(FtpDialogTest, PendingEditIsStoredBeforeTheTransfer)
{
    setUp(QStringLiteral("Count=0\n"));
    window->tblSide->Edit();
    window->tblSide->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("typed"));
    // Cancelled on purpose: the comment must be stored by opening the command, not by confirming
    // the dialog.
    transfer({}, false);
    EXPECT_EQ(support::SqlText(folder.Database(), QStringLiteral("SELECT Comment FROM SIDE")), QStringLiteral("typed"));
}

} // namespace

namespace {

TEST_F(FtpDialogTest, IniFileThatCannotBeWrittenKeepsTheDialogAndTheHistoryAsTheyWere)
{
    // The window has to read its configuration while the ini file is still a file; only then is
    // the file swapped for a folder.
    setUp(QStringLiteral("Count=0\n"));
    // The ini file's name now names a folder: every write fails.
    ASSERT_TRUE(QFile::remove(folder.IniFile()));
    ASSERT_TRUE(QDir().mkdir(folder.IniFile()));
    bool stayedOpen = false;
    support::WhenModal modal([&](QWidget* w) {
        auto* d = qobject_cast<app::TfrmftpDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->cbFtpLoc->setEditText(QStringLiteral("ftp://h/other.html"));
        d->OKBtn->click();
        stayedOpen = d->isVisible();
        d->OKBtn->click(); // a second try adds no second entry
        d->CancelBtn->click();
    });
    window->sbFtp->click();
    EXPECT_TRUE(stayedOpen);
    // Nothing was uploaded: the FTP program starts only once the history is stored.
    EXPECT_TRUE(recorded(record, 1000).isEmpty());
    // One message for each press of OK, so the second press tried to write again and was not
    // ignored.
    EXPECT_EQ(support::Scripted().Texts(), (QStringList{QStringLiteral("Unable to write to ") + folder.IniFile(),
                                                        QStringLiteral("Unable to write to ") + folder.IniFile()}));
    // The history in memory must match the one on disk, so the entry that could not be written is
    // not kept here either.
    EXPECT_EQ(window->Config.FtpHistory->Values(QStringLiteral("Count")), QStringLiteral("0"));
    EXPECT_EQ(window->Config.FtpHistory->Values(QStringLiteral("Remote1")), QString());
}

} // namespace

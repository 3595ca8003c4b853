/*
 * Exercises the main window's OpenOutputFile: what it asks, what it opens and what it leaves in
 * the name when an output file can or cannot be created. SetUp opens the window and gives it a
 * work folder. A test queues its answers and file choices in support::Scripted() before the call,
 * since the boxes and dialogs are answered from there, and afterwards reads back which of them
 * were recorded. The fixture's TearDown closes the window and fails the test if an error box
 * appeared.
 */
#include "catalogue_fixture.h"

#include "app/output_file.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QToolButton>

#include <optional>

namespace {

using namespace catalogue_test;

Qt::CursorShape screenCursor()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// The "<missing>" text keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class OutputFileTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        openWindow();
        window->Config.WorkDir = folder.File(QStringLiteral("work"));
        // The folder has to exist on disk too: tests choose files under work/, and a name in a
        // missing folder is what they use for failure.
        QDir(folder.Dir()).mkdir(QStringLiteral("work"));
    }
    // A name the system cannot create: its folder is missing.
    QString unwritable() const { return folder.File(QStringLiteral("missing/page.htm")); }
};

TEST_F(OutputFileTest, AFileThatCanBeCreatedOpensWithoutAQuestion)
{
    const QString name = folder.File(QStringLiteral("page.htm"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer page");
    }
    app::TOutputFile file;
    QString given = name;
    window->OpenOutputFile(file, given);
    EXPECT_EQ(given, name);
    ASSERT_TRUE(file.isOpen());
    // The caller's bytes go in as they are: CR LF stays CR LF; the old text stays until the new
    // one is committed, and is then gone.
    file.write("<p>\r\n");
    // flush() pushes the buffered bytes out, so the old text still being there shows that they
    // went elsewhere, not merely that they were waiting in memory.
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(contents(name), QByteArray("an older, longer page"));
    file.Commit();
    EXPECT_EQ(contents(name), QByteArray("<p>\r\n"));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_TRUE(support::Scripted().FileDialogs.isEmpty());
}

TEST_F(OutputFileTest, AFileThatCannotBeCreatedBringsTheQuestion)
{
    const QString chosen = folder.File(QStringLiteral("work/Chosen Page.HTM"));
    const QString longChosen = folder.File(QStringLiteral("work/") + QString(90, QLatin1Char('n')) + QStringLiteral(".htm"));
    struct Case {
        const char* what;
        int answer;
        std::optional<QString> dialog; // no dialog; empty: cancelled; else the path chosen
        QString name;                  // Name afterwards
        bool opened;
    };
    // The rows run on one window, and the check after the loop depends on their order: the last
    // row must be the one that returns longChosen.
    const Case cases[] = {
        {"No", vcl::mrNo, std::nullopt, QString(), false},
        {"Yes, then Cancel", vcl::mrYes, QString(), QString(), false},
        {"Yes, then a file", vcl::mrYes, chosen, chosen, true},
        {"Yes, then a long path", vcl::mrYes, longChosen, longChosen, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        support::Scripted().Reset();
        support::Scripted().PushAnswer(k.answer);
        // The null QString of "Yes, then Cancel" is still a value held by the optional, so it
        // queues a cancel, while std::nullopt queues no dialog answer.
        if (k.dialog && k.dialog->isEmpty())
            support::Scripted().PushCancel();
        else if (k.dialog)
            support::Scripted().PushFile(*k.dialog);

        app::TOutputFile file;
        QString name = unwritable();
        {
            // The wait cursor set here must give way to an arrow while the box is up, which
            // box.Cursor checks below, and be back once the call returns.
            vcl::TCursorScope hourglass; // as the generator calls it
            window->OpenOutputFile(file, name);
            EXPECT_EQ(screenCursor(), Qt::WaitCursor);
        }
        // After No or Cancel the name ends up empty and the file closed; after a choice the name
        // is the chosen path.
        EXPECT_EQ(name, k.name);
        EXPECT_EQ(file.isOpen(), k.opened);
        if (k.opened) {
            EXPECT_EQ(file.Target(), *k.dialog);
        }

        // An ASSERT rather than an EXPECT, because the next line reads element 0 and the list
        // could be empty.
        ASSERT_EQ(support::Scripted().Boxes.size(), 1);
        const auto& box = support::Scripted().Boxes[0];
        EXPECT_EQ(box.Text, QStringLiteral("Could not create file ") + unwritable() +
                                QStringLiteral("\r\nChoose a new filename/path?"));
        EXPECT_EQ(box.Type, vcl::mtWarning);
        EXPECT_EQ(box.Buttons, vcl::mbYes | vcl::mbNo);
        EXPECT_EQ(box.Cursor, Qt::ArrowCursor);

        ASSERT_EQ(support::Scripted().FileDialogs.size(), k.dialog ? 1 : 0);
        if (k.dialog) {
            const vcl::FileRequest& r = support::Scripted().FileDialogs[0].Request;
            EXPECT_EQ(r.Kind, vcl::fdSave);
            EXPECT_EQ(r.InitialDir, window->Config.WorkDir);
            EXPECT_EQ(r.Title, QStringLiteral("Save as"));
            EXPECT_EQ(r.DefaultExt, QStringLiteral("htm"));
            // The window's design until the browse button has been used.
            EXPECT_EQ(r.Filter, QStringLiteral("Html(*.htm,*.html,*.ht3)|*.htm;*.html;*.ht3|All files(*.*)|*.*"));
            EXPECT_EQ(r.Options, vcl::ofOverwritePrompt | vcl::ofHideReadOnly | vcl::ofPathMustExist);
        }
    }
    // The dialog offers the name it last returned.
    support::Scripted().Reset();
    support::Scripted().PushAnswer(vcl::mrYes);
    support::Scripted().PushCancel();
    app::TOutputFile file;
    QString name = unwritable();
    window->OpenOutputFile(file, name);
    ASSERT_EQ(support::Scripted().FileDialogs.size(), 1);
    // The name comes from the last row of the table: Reset() cleared the script, but the window
    // kept what its dialog returned.
    EXPECT_EQ(support::Scripted().FileDialogs[0].Request.FileName, longChosen);
}

TEST_F(OutputFileTest, AChosenFileThatFailsTooGoesToTheCallerWithoutASecondQuestion)
{
    support::Scripted().PushAnswer(vcl::mrYes);
    // The folder "also" is never made, so the second attempt fails like the first. One answer is
    // queued because one question is expected.
    support::Scripted().PushFile(folder.File(QStringLiteral("also/missing.htm")));
    app::TOutputFile file;
    QString name = unwritable();
    {
        vcl::TCursorScope hourglass;
        try {
            window->OpenOutputFile(file, name);
            // Reached when nothing was thrown; without it a missing exception would go unnoticed
            // by the checks in the handler.
            ADD_FAILURE() << "opened";
        } catch (const vcl::EInOutError& e) {
            // The message names the file and the cause.
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file ") + folder.File(QStringLiteral("also/missing.htm")) +
                                       QStringLiteral(": No such file or directory"));
        }
        EXPECT_EQ(screenCursor(), Qt::WaitCursor);
    }
    // Unlike No or Cancel, which empty it, a failed choice leaves the name as it was passed in.
    EXPECT_EQ(name, unwritable());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(support::Scripted().Boxes.size(), 1);
}

TEST_F(OutputFileTest, AChosenNameLongerThanThePageRowHoldsIsRefused)
{
    // Stored cut, the name would point at another file than the one written.
    QString picked = folder.File(QStringLiteral("work/"));
    // Pads the whole path to exactly 300 characters, past the 255 that the message names. The work
    // folder's own path must be shorter than 300, or the count would turn negative.
    picked += QString(300 - picked.size(), u'x');
    support::Scripted().PushAnswer(vcl::mrYes);
    support::Scripted().PushFile(picked);
    app::TOutputFile file;
    QString name = unwritable();
    try {
        window->OpenOutputFile(file, name);
        ADD_FAILURE() << "opened";
    } catch (const vcl::EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file ") + picked +
                                   QStringLiteral(": the name is longer than 255 characters"));
    }
    EXPECT_EQ(name, unwritable());
    EXPECT_FALSE(file.isOpen());
    // The refusal has to come before anything is created, so the work folder is still empty.
    EXPECT_TRUE(QDir(folder.File(QStringLiteral("work"))).isEmpty());
}

TEST_F(OutputFileTest, AfterTheBrowseButtonTheDialogKeepsItsFilterAndAsksNoOverwriteQuestion)
{
    support::Scripted().PushFile(folder.File(QStringLiteral("work/browsed.htm")));
    window->sbFileBox->click();
    window->tblSide->Cancel();

    // Clears the browse dialog from the record, so that the count of 1 below stands for the dialog
    // of OpenOutputFile alone.
    support::Scripted().Reset();
    support::Scripted().PushAnswer(vcl::mrYes);
    support::Scripted().PushCancel();
    app::TOutputFile file;
    QString name = unwritable();
    window->OpenOutputFile(file, name);
    ASSERT_EQ(support::Scripted().FileDialogs.size(), 1);
    const vcl::FileRequest& r = support::Scripted().FileDialogs[0].Request;
    EXPECT_EQ(r.Filter, QStringLiteral("Html files (*.htm)|*.htm|All files (*.*)|*.*"));
    // An empty set of options, where the table test above expects ofOverwritePrompt and two more;
    // the title and the starting folder are the same in both.
    EXPECT_EQ(r.Options, vcl::TOpenOptions());
    EXPECT_EQ(r.Title, QStringLiteral("Save as"));
    EXPECT_EQ(r.InitialDir, window->Config.WorkDir);
}

} // namespace

// VN Edit on the real main window: the text row's states and questions, the insertions, the
// commands and their shortcuts, Generate, and the main window's command that opens it.
#include "editor_fixture.h"

#include "dbctrls/dbmemo.h"
#include "pages/generate_dialog.h"
#include "pages/vn_edit.h"
#include "support/modal.h"
#include "support/recorder.h"
#include "support/dde_folder.h"
#include "vcl/application.h"
#include "vcl/inifiles.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

namespace {

using pages::TfrmData;

// The lines come without their ends. The empty entry is the blank line between the body tags, and
// the title goes in as given.
const QStringList Skeleton(const QString& title)
{
    return {"<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">",
            "<html>",
            "<head>",
            "<title>" + title + "</title>",
            "</head>",
            "<body>",
            "",
            "</body>",
            "</html>"};
}

// The skeleton as the text row holds it: each line ended by CR LF.
QString skeletonText(const QString& title)
{
    // join() puts a line end between the lines but none after the last, so that one is added by
    // hand: nine lines, nine line ends.
    return Skeleton(title).join("\r\n") + "\r\n";
}

// Two pages cover the two ways the editor can start: Home has a row in DATA and opens in browse
// state, Fresh has none and opens on a new, unsaved row.
class VnEditTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        addPage(1, "Home", 1);
        sql("INSERT INTO DATA (ID, Data) VALUES (1, 'first' || char(13,10) || 'second')");
        addPage(2, "Fresh", 1);
        open();
    }
    // Selecting comes first because the form takes the main window's current page when it is made.
    // The window is activated so that focus and shortcuts work when keys are sent to it.
    std::unique_ptr<TfrmData> edit(const QString& title)
    {
        select(title);
        auto f = std::make_unique<TfrmData>();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    QString stored(int id) { return text(QStringLiteral("SELECT Data FROM DATA WHERE ID = %1").arg(id)); }
    // Tells a page without a row from a page whose text is empty, which stored() alone would not
    // make plain.
    QString rows(int id) { return text(QStringLiteral("SELECT count(*) FROM DATA WHERE ID = %1").arg(id)); }
    // Line and column count from 0. A column past the end of the line runs on into the next one,
    // since the line break counts as one step to the right.
    static void caretAt(TfrmData& f, int block, int column)
    {
        QTextCursor c(f.MemoData->document()->findBlockByNumber(block));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        f.MemoData->setTextCursor(c);
        f.MemoData->setFocus();
    }
};

TEST_F(VnEditTest, APageWithTextOpensSavedAndClosesWithoutAQuestion)
{
    auto f = edit("Home");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("VN Edit - Home"));
    // The main window is hidden as long as the editor is open and comes back when it closes.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(f->MemoData->Text(), QStringLiteral("first\r\nsecond"));
    f->close();
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(f->tblData->Active());
}

// The skeleton exists in the memo alone until it is saved. Answering No drops the new row, and
// answering Yes writes it.
TEST_F(VnEditTest, APageWithoutTextStartsFromTheSkeletonUnsaved)
{
    {
        auto f = edit("Fresh");
        EXPECT_EQ(f->tblData->State(), db::dsInsert);
        EXPECT_EQ(f->MemoData->Text(), skeletonText("Fresh"));
        // Answers are queued before the action that asks, because close() runs the question and
        // does not return until it is answered.
        support::Scripted().PushAnswer(vcl::mrNo);
        f->close();
        EXPECT_EQ(support::Scripted().Texts(), (QStringList{"Save changes ?"}));
    }
    // The unsaved row was cancelled, so DATA still has nothing for this page.
    EXPECT_EQ(rows(2), QStringLiteral("0"));
    // Generating it writes an empty file.
    select("Fresh");
    {
        pages::TdlgGen generator;
        generator.OKBtnClick(nullptr);
    }
    // The generator reads the stored text, and the skeleton was never stored, so none of it may
    // appear in the file.
    EXPECT_EQ(bytes(pageFile("Fresh")), QByteArray());
    {
        auto f = edit("Fresh");
        support::Scripted().PushAnswer(vcl::mrYes);
        f->close();
    }
    EXPECT_EQ(stored(2), skeletonText("Fresh"));
    EXPECT_EQ(text("SELECT Edit FROM SIDE WHERE Id = 2"), QStringLiteral("1"));
}

TEST_F(VnEditTest, TypingSaveAndUndo)
{
    auto f = edit("Home");
    // Column 6 is just behind "second", so the typed sign ends the text.
    caretAt(*f, 1, 6);
    QTest::keyClicks(f->MemoData, QStringLiteral("!"));
    EXPECT_TRUE(f->Editing());
    // Undo cancels the whole edit of the row and returns to the stored text, which also ends the
    // editing state.
    f->Undo1Click();
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(f->MemoData->Text(), QStringLiteral("first\r\nsecond"));
    // The text was loaded again by the cancel, so the caret is placed anew before typing.
    caretAt(*f, 1, 6);
    QTest::keyClicks(f->MemoData, QStringLiteral("?"));
    f->Save1Click();
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nsecond?"));
    f->close();
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

// Escape belongs to the text row here: it cancels an edit if there is one and otherwise does
// nothing, whether the memo or the window gets the key.
TEST_F(VnEditTest, EscapeCancelsTheTypingAndNeverClosesTheWindow)
{
    auto f = edit("Home");
    // Keys go where the focus is, so the window has to be active before they mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    caretAt(*f, 1, 6);
    QTest::keyClicks(f->MemoData, QStringLiteral("!"));
    QTest::keyClick(f->MemoData, Qt::Key_Escape);
    EXPECT_EQ(f->MemoData->Text(), QStringLiteral("first\r\nsecond"));
    // Nothing left to cancel, and with the focus on the window itself: still nothing closes.
    QTest::keyClick(f->MemoData, Qt::Key_Escape);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    // Typed again, the text is kept to be saved.
    caretAt(*f, 1, 6);
    QTest::keyClicks(f->MemoData, QStringLiteral("?"));
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nsecond?"));
}

// Undo on a row that was never stored has nothing to return to, so it has to start a new one for
// the same page and fill in the skeleton again.
TEST_F(VnEditTest, UndoOnANeverSavedPageStaysOnThisPage)
{
    auto f = edit("Fresh");
    // The selection makes the typed word replace the whole skeleton.
    f->MemoData->selectAll();
    QTest::keyClicks(f->MemoData, QStringLiteral("mine"));
    f->Undo1Click();
    // Back to the skeleton of this page, still unsaved; never the other page's text.
    EXPECT_EQ(f->tblData->State(), db::dsInsert);
    EXPECT_EQ(f->MemoData->Text(), skeletonText("Fresh"));
    // Saving after the undo must write a row for page 2. The check on page 1 shows that its text
    // was not overwritten.
    f->Save1Click();
    EXPECT_EQ(stored(2), skeletonText("Fresh"));
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nsecond"));
}

TEST_F(VnEditTest, ShortcutsReachTheWindowsCommandsFromTheText)
{
    auto f = edit("Home");
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    caretAt(*f, 0, 5);
    QTest::keyClicks(f->MemoData, QStringLiteral("X"));
    ASSERT_TRUE(f->Editing());
    // Ctrl+Z cancels the row's edit as the menu does, not the memo's own typing undo.
    QTest::keyClick(f->MemoData, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(f->MemoData->Text(), QStringLiteral("first\r\nsecond"));
    // Ctrl+A is Select All, which puts the text into editing.
    QTest::keyClick(f->MemoData, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f->Editing());
    // Five letters, one line break and six letters make 12. The document counts a line break as
    // one character, although it is stored as CR LF.
    EXPECT_EQ(f->MemoData->textCursor().selectedText().size(), 12);
    // Ctrl+C and Ctrl+V copy and paste through the commands.
    QTest::keyClick(f->MemoData, Qt::Key_C, Qt::ControlModifier);
    // Moving to the end drops the selection, so the paste adds to the text instead of replacing
    // it.
    f->MemoData->moveCursor(QTextCursor::End);
    QTest::keyClick(f->MemoData, Qt::Key_V, Qt::ControlModifier);
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nsecondfirst\r\nsecond"));
    // Ctrl+X cuts.
    QTest::keyClick(f->MemoData, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->MemoData, Qt::Key_X, Qt::ControlModifier);
    f->Save1Click();
    // Everything was cut, and the save accepts an empty text.
    EXPECT_EQ(stored(1), QString());
}

TEST_F(VnEditTest, ASaveThatFailsWhileClosingKeepsTheWindowAndTheText)
{
    // The trigger makes an UPDATE of DATA fail with an error. Home already has its row, so saving
    // it is an UPDATE and runs into the trigger.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON DATA BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    auto f = edit("Home");
    caretAt(*f, 0, 0);
    QTest::keyClicks(f->MemoData, QStringLiteral("kept "));
    support::Scripted().PushAnswer(vcl::mrYes);
    f->close();
    // The close is called off when the save fails, so the window, the editing state and the typed
    // text all survive.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->Editing());
    EXPECT_EQ(f->MemoData->Text(), QStringLiteral("kept first\r\nsecond"));
    // The first box is the question whether to save, the second the error from the failed save.
    ASSERT_EQ(support::Scripted().Boxes.size(), 2);
    EXPECT_EQ(support::Scripted().Boxes[1].Type, vcl::mtError);
    EXPECT_FALSE(w->isVisible());
    // Once the store takes it again, closing saves.
    sql("DROP TRIGGER refuse");
    // The earlier boxes are dropped and a new answer is queued, since the second close asks again.
    support::Scripted().Boxes.clear();
    support::Scripted().PushAnswer(vcl::mrYes);
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stored(1), QStringLiteral("kept first\r\nsecond"));
}

// Select All puts the row into editing without changing a letter, and the editing state is what
// makes closing ask.
TEST_F(VnEditTest, SelectAllAloneMakesClosingAsk)
{
    auto f = edit("Home");
    f->SelectAll1Click();
    EXPECT_TRUE(f->Editing());
    support::Scripted().PushAnswer(vcl::mrNo);
    f->close();
    EXPECT_EQ(support::Scripted().Texts(), (QStringList{"Save changes ?"}));
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nsecond"));
}

TEST_F(VnEditTest, MenusEnableByTheState)
{
    auto f = edit("Home");
    // The enabled states are worked out in these two handlers, so the test calls them after each
    // change before it looks at the commands.
    f->Fil1Click();
    f->Rediger1Click();
    EXPECT_FALSE(f->Save1->isEnabled());
    EXPECT_FALSE(f->Undo1->isEnabled());
    EXPECT_FALSE(f->Cut1->isEnabled());
    EXPECT_FALSE(f->Copy1->isEnabled());
    // Paste does not depend on a selection, unlike Cut and Copy.
    EXPECT_TRUE(f->Paste1->isEnabled());
    caretAt(*f, 0, 0);
    QTextCursor c = f->MemoData->textCursor();
    // KeepAnchor leaves the start in place while the caret moves, which selects "fi".
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
    f->MemoData->setTextCursor(c);
    f->Rediger1Click();
    EXPECT_TRUE(f->Cut1->isEnabled());
    EXPECT_TRUE(f->Copy1->isEnabled());
    // Cutting puts the row into editing, so Save and Undo are available once the handlers have run
    // again.
    f->Cut1Click();
    f->Fil1Click();
    f->Rediger1Click();
    EXPECT_TRUE(f->Save1->isEnabled());
    EXPECT_TRUE(f->Undo1->isEnabled());
}

TEST_F(VnEditTest, EnterWithBrEndsOrSplitsTheLine)
{
    auto f = edit("Home");
    // Triggering the checkable command turns it on, and from then on the Enter keys write "<br>"
    // before the line break.
    f->Enter->trigger();
    EXPECT_TRUE(f->Enter->isChecked());
    caretAt(*f, 0, 5);
    QTest::keyClick(f->MemoData, Qt::Key_Return);
    caretAt(*f, 2, 3);
    QTest::keyClick(f->MemoData, Qt::Key_Enter, Qt::ShiftModifier);
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("first<br>\r\n\r\nsec<br>\r\nond"));
    // Switched off again, Return inserts a bare line break.
    f->Enter->trigger();
    caretAt(*f, 0, 0);
    QTest::keyClick(f->MemoData, Qt::Key_Return);
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("\r\nfirst<br>\r\n\r\nsec<br>\r\nond"));
}

// Covers an insertion over a selection, and one longer than the 255 characters that a macro can
// hold.
TEST_F(VnEditTest, InsertionsReplaceTheSelectionAndKeepTheirEnds)
{
    w->Config.Name = QStringLiteral("Ann");
    w->Config.email = QStringLiteral("ann@example.org");
    auto f = edit("Home");
    QTextCursor c(f->MemoData->document()->findBlockByNumber(1));
    // Selects all of "second", so the inserted address takes its place instead of standing beside
    // it.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    f->MemoData->setTextCursor(c);
    f->sbEmailClick();
    EXPECT_TRUE(f->Editing());
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("first\r\nAnn, <a href=\"mailto:ann@example.org\">ann@example.org</a>"));

    // A macro too long for its counted string is cut inside: ">>" and the line end stay.
    caretAt(*f, 0, 0);
    // The fixed parts take 15 characters: "<<", "UrlID=7", ", ", ">>" and CR LF. Of the 300
    // letters 240 are left, which makes 255.
    f->InsertMacro(QStringLiteral("UrlID=7"), QStringLiteral(", ") + QString(300, u'n'));
    f->Save1Click();
    // section() returns the first line without its end, so the CR LF is put back before the length
    // is counted.
    const QString macro = stored(1).section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral("\r\n");
    EXPECT_EQ(macro.size(), 255);
    EXPECT_TRUE(macro.startsWith(QStringLiteral("<<UrlID=7, nnn")));
    EXPECT_TRUE(macro.endsWith(QStringLiteral("n>>\r\n")));
}

// The loaded file replaces the text in the memo and puts the row into editing. The stored text
// follows with the save.
TEST_F(VnEditTest, OpenReplacesTheTextAndACancelledDialogChangesNothing)
{
    auto f = edit("Home");
    support::Scripted().PushCancel();
    f->Open1Click();
    EXPECT_FALSE(f->Editing());
    QFile file(folder.File("in.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixed line ends on purpose: the file is taken in line by line, so the lone LF is stored as
    // CR LF and the end after the last line is dropped.
    file.write("one\r\ntwo\nthree\r\n");
    // Closed before the editor reads it, so that the written bytes are in the file.
    file.close();
    support::Scripted().PushFile(folder.File("in.txt"));
    f->Open1Click();
    EXPECT_TRUE(f->Editing());
    f->Save1Click();
    EXPECT_EQ(stored(1), QStringLiteral("one\r\ntwo\r\nthree"));
    const auto& request = support::Scripted().FileDialogs.last().Request;
    EXPECT_TRUE(request.Options.testFlag(vcl::ofFileMustExist));
    EXPECT_TRUE(request.Filter.startsWith(QStringLiteral("TekstFiler(*.txt)|*.txt|")));
}

// Goes through the three ways an unsaved change is treated: left out on No, saved first on Yes,
// and saved without asking once the switch is on.
TEST_F(VnEditTest, GenerateAsksOrSavesByTheSwitch)
{
    const QString file = pageFile("Home");
    auto f = edit("Home");
    caretAt(*f, 0, 0);
    QTest::keyClicks(f->MemoData, QStringLiteral("A"));
    // No: generated from the stored text, the change stays unsaved.
    support::Scripted().PushAnswer(vcl::mrNo);
    f->btnGenerer->click();
    EXPECT_EQ(support::Scripted().Texts(), (QStringList{"Save changes before generating Html-page?"}));
    // The typed "A" is missing from the page because the generator works from the database.
    EXPECT_EQ(bytes(file), page({"first", "second"}));
    EXPECT_TRUE(f->Editing());
    // Yes: saved, then generated.
    support::Scripted().PushAnswer(vcl::mrYes);
    f->Generer1->trigger();
    EXPECT_EQ(bytes(file), page({"Afirst", "second"}));
    EXPECT_FALSE(f->Editing());
    // Save on Generate: saved without a question, the switch written at once.
    f->SaveonGenerate1->trigger();
    EXPECT_TRUE(w->Config.SaveOnGenerate);
    // The default "?" would show up if the key had not been written, so this tells a missing entry
    // from a stored 0.
    EXPECT_EQ(vcl::TIniFile(folder.IniFile()).ReadString("Configuration", "SaveOnGenerate", "?"), QStringLiteral("1"));
    // The caret is still behind the "A" typed earlier, so the line becomes "ABfirst".
    QTest::keyClicks(f->MemoData, QStringLiteral("B"));
    support::Scripted().Boxes.clear();
    f->btnGenerer->click();
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(bytes(file), page({"ABfirst", "second"}));
    EXPECT_FALSE(f->Editing());
}

// The program's path with ".ini" names the main window's Vornalis.ini when only the letter case
// differs, as it does while the program keeps its shipped name.
TEST_F(VnEditTest, PlacementIsKeptInTheProgramsOwnIniFile)
{
    // The ini file has to be there beforehand, since the point is that the editor writes into it
    // and does not start another.
    ASSERT_TRUE(QFile::exists(folder.IniFile()));
    {
        auto f = edit("Home");
        // This sets the inside width of 500 without the frame. The stored edges include the frame,
        // so their distance is at least that.
        f->setGeometry(50, 60, 500, 300);
        f->close();
    }
    const QString ini = folder.IniFile();
    // Where letter case counts in file names, a second file of this spelling would split the
    // settings in two.
    EXPECT_FALSE(QFile::exists(folder.File("VORNALIS.ini")));
    // The outer width, frame included.
    EXPECT_GE(vcl::TIniFile(ini).ReadString("frmData", "PlaceNormPosR", QString()).toInt() -
                  vcl::TIniFile(ini).ReadString("frmData", "PlaceNormPosL", QString()).toInt(),
              500);
}

TEST_F(VnEditTest, PreviewButtonsFollowTheMainWindowsAndTheBrowser)
{
    // The editor takes the visibility of its preview buttons from the main window, so the main
    // window's buttons are set before it is made.
    for (QToolButton* b : {w->sbPreview, w->sbNetscape, w->sbMosaic})
        b->hide();
    w->sbIexplore->show();
    // Asks the action behind the button, because a widget placed in a Qt tool bar is shown and
    // hidden through its action.
    auto shown = [&](QToolButton* b) { return b->property("ToolAction").value<QAction*>()->isVisible(); };
    {
        // No browser program: nothing offers the preview.
        w->Config.Browser = folder.File("none");
        auto f = edit("Home");
        EXPECT_TRUE(shown(f->sbIexplore));
        // Visible but disabled: the main window decides whether the button is there, the browser
        // program whether it can be used.
        EXPECT_FALSE(f->sbIexplore->isEnabled());
        EXPECT_FALSE(f->Preview1->isEnabled());
    }
    QFile browser(folder.File("browser"));
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    // An empty file is enough here, as the browser is not started in this test.
    browser.close();
    w->Config.Browser = folder.File("browser");
    // A new editor is made after the path changes, since the first one was set up without a
    // browser.
    auto f = edit("Home");
    EXPECT_FALSE(shown(f->sbPreview));
    EXPECT_FALSE(shown(f->sbNetscape));
    EXPECT_TRUE(shown(f->sbIexplore));
    EXPECT_FALSE(shown(f->sbMosaic));
    EXPECT_EQ(f->Preview1->property("Tag").toInt(), 2);
    EXPECT_TRUE(f->sbIexplore->isEnabled());
    EXPECT_TRUE(f->Preview1->isEnabled());
}

// Puts a recording program in the browser's place, so that a test can tell whether it was started
// and with which page file.
class VnEditPreviewTest : public VnEditTest {
protected:
    void SetUp() override
    {
        VnEditTest::SetUp();
        // A browser started with the page file, recording it.
        support::MakeRecorder(folder.File("browser"), record());
        w->Config.Browser = folder.File("browser");
        // The browser path has just changed, so the main window sets up its preview buttons again
        // before an editor follows them.
        w->initPreviewBtn(w);
        QFile old(pageFile("Home"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The marker text shows later whether the page was generated again or left alone. The file
        // object closes at the end of SetUp, which writes it out.
        old.write("as last generated");
    }
    QString record() const { return folder.File("seen"); }
    // The first recorded argument, or a marker text when nothing was recorded, so that a failed
    // check says what happened.
    QString seen() { return support::Recorded(record()).value(0, QStringLiteral("<not started>")); }
    const QString question = QStringLiteral("Only last generated files can be previewed !\r\nSave and Generate new html file ?");
};

TEST_F(VnEditPreviewTest, WithNothingInEditingTheLastGeneratedFileIsShown)
{
    auto f = edit("Home");
    // click() does nothing on a disabled button, so a missing browser would otherwise look like a
    // browser that failed to start.
    ASSERT_TRUE(f->sbPreview->isEnabled());
    f->sbPreview->click();
    EXPECT_EQ(seen(), pageFile("Home"));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(bytes(pageFile("Home")), QByteArray("as last generated"));
}

TEST_F(VnEditPreviewTest, AnEditIsSavedAndGeneratedOnYesKeptOnNoAndCancelStops)
{
    auto f = edit("Home");
    caretAt(*f, 0, 0);
    QTest::keyClicks(f->MemoData, QStringLiteral("A"));
    support::Scripted().PushAnswer(vcl::mrCancel);
    f->Preview1->trigger();
    EXPECT_EQ(support::Scripted().Texts(), QStringList{question});
    // The browser runs as a separate process, so its absence can be seen only by giving it some
    // time to appear, here 300 milliseconds.
    EXPECT_FALSE(support::WaitFor([&] { return QFile::exists(record()); }, 300));
    EXPECT_TRUE(f->Editing());

    support::Scripted().PushAnswer(vcl::mrNo);
    // No still starts the browser, but on the old page: the edit stays open and the file keeps its
    // marker text.
    f->Preview1->trigger();
    EXPECT_EQ(seen(), pageFile("Home"));
    EXPECT_TRUE(f->Editing());
    EXPECT_EQ(bytes(pageFile("Home")), QByteArray("as last generated"));
    // Without this the next seen() could read the record of the previous start.
    QFile::remove(record());

    support::Scripted().PushAnswer(vcl::mrYes);
    f->sbPreview->click();
    // On Yes the text is saved and the page generated before it is shown, as the stored text and
    // the file below confirm.
    EXPECT_EQ(seen(), pageFile("Home"));
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(stored(1), QStringLiteral("Afirst\r\nsecond"));
    EXPECT_EQ(bytes(pageFile("Home")), page({"Afirst", "second"}));
}

// F1 in the text opens the help at the editor's own topic. The Contents command then moves the
// same help window to another one.
TEST_F(VnEditTest, HelpOpensAtTheWindowsTopicAndTheContents)
{
    auto f = edit("Home");
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTest::keyClick(f->MemoData, Qt::Key_F1);
    QTextBrowser* help = vcl::Application.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->source().fragment(), QStringLiteral("context-40"));
    f->Contents1->trigger();
    EXPECT_EQ(help->source().fragment(), QStringLiteral("context-1"));
    // The help window belongs to the application and not to the editor, so the test closes it
    // itself.
    help->close();
}

TEST_F(VnEditTest, TheMainWindowsCommandOpensItModallyAndMakesANewPageFree)
{
    addPage(3, "Brand", 0);
    // The page was added after the main window opened, so its list has to be read again before the
    // page can be selected.
    w->RefreshSide();
    select("Brand");
    bool seen = false;
    // Set up before the click, which opens the editor modally and returns after it has closed. The
    // title is noted inside because the form is gone afterwards.
    support::WhenModal close([&](QWidget* d) {
        auto* f = static_cast<TfrmData*>(d);
        seen = f->windowTitle() == QLatin1String("VN Edit - Brand");
        // A new page opens on an unsaved skeleton, so closing it asks even though nothing was
        // typed.
        support::Scripted().PushAnswer(vcl::mrNo);
        f->Close1->trigger();
    });
    w->sbData->click();
    EXPECT_TRUE(seen);
    // The page is marked as free although the answer was No and its text was dropped.
    EXPECT_EQ(text("SELECT Edit FROM SIDE WHERE Id = 3"), QStringLiteral("1"));
    EXPECT_EQ(pages::frmData, nullptr);
    EXPECT_TRUE(w->isVisible());
}

} // namespace

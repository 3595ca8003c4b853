/*
 * Checks the dialogs at two levels. The free functions and dialog classes are run against a
 * scripted service, which answers from a queue and records each request, so no window opens. The
 * counts compared there take the queue and the record to be empty when a test starts. The fixture
 * further down calls Qt's own dialogs instead: a handler is armed first, the modal call blocks,
 * and the handler reads the open window and then clicks, accepts or rejects to let the call
 * return.
 */
#include "support/modal.h"
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace vcl;
using support::Scripted;
using support::WhenModal;

namespace {

// The pattern part decides, not the label. A pattern list in brackets at the end of the label is
// dropped and rebuilt from the patterns, with ";" turned into a space:
// "Html(*.htm,*.html)|*.htm;*.html" would give "Html (*.htm *.html)". "*.*" becomes "*", as file
// names need no dot here, and an empty pattern also gives "*".
TEST(QtNameFilters, ClassLibraryFiltersBecomeQtNameFilters)
{
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Html(*.htm)|*.htm|All files(*.*)|*.*", {"Html (*.htm)", "All files (*)"}},
        {"Html(*.htm,*.html,*.ht3)|*.htm;*.html;*.ht3|All files(*.*)|*.*",
         {"Html (*.htm *.html *.ht3)", "All files (*)"}},
        {"Html files (*.htm)|*.htm", {"Html files (*.htm)"}},
        {"Program files(*.EXE)|*.EXE", {"Program files (*.EXE)"}},
        {"Textfiles|*.txt", {"Textfiles (*.txt)"}},
        {"Text (plain) files|*.txt", {"Text (plain) files (*.txt)"}}, // only a trailing pattern list goes
        {"|*.txt", {"(*.txt)"}},
        {"Odd|", {"Odd (*)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(MessageDlg, CaptionsFollowTheType)
{
    // Custom boxes take their caption from the program's file name, so a known name is set for the
    // test. Application outlives the test, hence the old name is put back afterwards.
    const QString saved = Application.ExeName();
    Application.SetExeName("/opt/install/install");
    const struct {
        TMsgDlgType type;
        const char* caption;
    } cases[] = {
        {mtWarning, "Warning"},
        {mtError, "Error"},
        {mtInformation, "Information"},
        {mtConfirmation, "Confirm"},
        {mtCustom, "install"}, // the program file's name
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageDlg("text", c.type, mbOK), mrOk);
    ShowMessage("plain");
    Application.SetExeName(saved);

    // The extra box is the one from ShowMessage. The check is fatal because the loop below indexes
    // the record by case number.
    ASSERT_EQ(Scripted().Boxes.size(), qsizetype(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Scripted().Boxes[i].Type, cases[i].type);
        EXPECT_EQ(Scripted().Boxes[i].Caption, cases[i].caption);
    }
    const auto& plain = Scripted().Boxes.last();
    EXPECT_EQ(plain.Type, mtCustom);
    EXPECT_EQ(plain.Caption, "install");
    EXPECT_EQ(plain.Text, "plain");
    EXPECT_EQ(plain.Buttons, TMsgDlgButtons(mbOK));
}

TEST(MessageBox, FlagsChooseButtonsAndIcon)
{
    // One flag word carries both the button set and the icon. Without an icon flag the type is
    // mtCustom, as in the first and last case.
    const struct {
        unsigned flags;
        TMsgDlgButtons buttons;
        TMsgDlgType type;
        int answer;
    } cases[] = {
        {MB_OK, mbOK, mtCustom, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, mbOKCancel, mtConfirmation, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, mbYes | mbNo, mtWarning, IDYES},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, mbYesNoCancel, mtInformation, IDNO},
        {MB_ABORTRETRYIGNORE | MB_ICONSTOP, mbAbortRetryIgnore, mtError, IDRETRY},
        {MB_RETRYCANCEL, mbRetry | mbCancel, mtCustom, IDRETRY},
    };
    for (const auto& c : cases) {
        // A box with OK alone is answered without the queue. An answer pushed for it would stay
        // there and go to the next case's box.
        if (c.buttons != TMsgDlgButtons(mbOK))
            Scripted().PushAnswer(c.answer);
        EXPECT_EQ(MessageBox("Text", "Caption", c.flags), c.answer);
        const auto& box = Scripted().Boxes.last();
        EXPECT_EQ(box.Buttons, c.buttons) << c.flags;
        EXPECT_EQ(box.Type, c.type) << c.flags;
        EXPECT_EQ(box.Caption, "Caption");
    }
    EXPECT_FALSE(Scripted().Unexpected);
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryBox)
{
    Scripted().PushAnswer(mrYes);
    Scripted().PushAnswer(mrCancel);
    EXPECT_EQ(MessageDlg("Delete record?", mtConfirmation, mbYes | mbNo), mrYes);
    // A box with OK alone takes no answer from the queue.
    EXPECT_EQ(MessageDlg("Done", mtInformation, mbOK, 70), mrOk);
    EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrCancel);
    // Two answers served three boxes: mrYes went to the first and mrCancel to the third, past the
    // one with OK alone.
    EXPECT_EQ(Scripted().PendingAnswers(), 0);
    EXPECT_EQ(Scripted().Texts(), QStringList({"Delete record?", "Done", "Save changes?"}));
    EXPECT_EQ(Scripted().Boxes[1].HelpCtx, 70);
    EXPECT_EQ(Scripted().Boxes[2].Answer, mrCancel);
    EXPECT_FALSE(Scripted().Unexpected);
}

TEST(ScriptedDialogs, UnscriptedBoxFailsLoudlyWithoutBlocking)
{
    QStringList complaints;
    // Gathers the complaints for the counts below: two boxes without an answer, one whose answer
    // is not among its buttons, and one file dialog make four.
    Scripted().OnUnexpected = [&](const QString& what) { complaints.append(what); };
    // Without a usable answer the box falls back to the button that declines, No here and Cancel
    // in the next one, so the calling code does not go on to delete or replace.
    EXPECT_EQ(MessageDlg("Delete all Urls?", mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, mbOKCancel), mrCancel);
    Scripted().PushAnswer(mrRetry); // not a button of the next box
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYes | mbNo), mrNo);
    TOpenDialog open("OpenDialog");
    open.Title = "Select file to import";
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(Scripted().Unexpected);
    EXPECT_EQ(complaints.size(), 4);
    // Boxes that had no script are recorded all the same, so a test can still see what was asked.
    EXPECT_EQ(Scripted().Boxes.size(), 3);
    EXPECT_EQ(Scripted().FileDialogs.size(), 1);
    EXPECT_TRUE(complaints.last().contains("Select file to import"));
}

TEST(FileDialogs, ExecuteAsksTheServiceAndKeepsTheAnswer)
{
    TSaveDialog save("SaveDialog1");
    save.Title = "Save as";
    save.DefaultExt = "htm";
    save.Filter = "Html(*.htm,*.html,*.ht3)|*.htm;*.html;*.ht3|All files(*.*)|*.*";
    save.InitialDir = "/home/ann/www";
    save.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist;
    // The number is the chosen filter, counted from 1: 2 stands for "All files". The third answer
    // leaves it out.
    Scripted().PushFile("/home/ann/www/Index.htm", 2);
    Scripted().PushCancel();
    Scripted().PushFile("/home/ann/www/other.htm");

    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/home/ann/www/Index.htm");
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_FALSE(save.Execute()); // cancelled: the earlier choice stays
    EXPECT_EQ(save.FileName, "/home/ann/www/Index.htm");
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FilterIndex, 2); // an answer without a filter keeps the dialog's

    ASSERT_EQ(Scripted().FileDialogs.size(), 3);
    // The record holds each request as it was when the call was made. The first still shows filter
    // 1 and no file name, although the dialog itself has moved on to filter 2 and a path.
    const FileRequest& first = Scripted().FileDialogs[0].Request;
    EXPECT_EQ(first.Kind, fdSave);
    EXPECT_EQ(first.Name, "SaveDialog1");
    EXPECT_EQ(first.Title, "Save as");
    EXPECT_EQ(first.DefaultExt, "htm");
    EXPECT_EQ(first.Filter, save.Filter);
    EXPECT_EQ(first.FilterIndex, 1);
    EXPECT_EQ(first.InitialDir, "/home/ann/www");
    EXPECT_EQ(first.FileName, "");
    EXPECT_EQ(first.Options, ofOverwritePrompt | ofHideReadOnly | ofPathMustExist);
    // The dialog offers the file it last returned.
    EXPECT_EQ(Scripted().FileDialogs[1].Request.FileName, "/home/ann/www/Index.htm");
    EXPECT_FALSE(Scripted().Unexpected);
}

TEST(FileDialogs, SelectDirectory)
{
    QString dir = "/home/ann";
    Scripted().PushFile("/home/ann/www");
    Scripted().PushCancel();
    ASSERT_TRUE(SelectDirectory(dir, "Working folder"));
    EXPECT_EQ(dir, "/home/ann/www");
    EXPECT_FALSE(SelectDirectory(dir));
    EXPECT_EQ(dir, "/home/ann/www");
    ASSERT_EQ(Scripted().FileDialogs.size(), 2);
    EXPECT_EQ(Scripted().FileDialogs[0].Request.Kind, fdFolder);
    EXPECT_EQ(Scripted().FileDialogs[0].Request.Title, "Working folder");
    EXPECT_EQ(Scripted().FileDialogs[0].Request.InitialDir, "/home/ann");
    EXPECT_EQ(Scripted().FileDialogs[1].Request.InitialDir, "/home/ann/www");
}

// Qt's own dialogs, driven as a user would.
class QtDialogsTest : public ::testing::Test {
protected:
    // Called directly, while the free functions in the tests above reach the scripted service.
    QtDialogs qt;
};

TEST_F(QtDialogsTest, MessageBoxShowsTheRequestAndReturnsTheButton)
{
    const struct {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton click;
        int expected;
    } cases[] = {
        {mtConfirmation, mbYes | mbNo, QMessageBox::Question, QMessageBox::No, mrNo},
        {mtError, mbOK, QMessageBox::Critical, QMessageBox::Ok, mrOk},
        {mtWarning, mbAbortRetryIgnore, QMessageBox::Warning, QMessageBox::Ignore, mrIgnore},
        {mtCustom, mbOKCancel, QMessageBox::NoIcon, QMessageBox::Cancel, mrCancel},
    };
    for (const auto& c : cases) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The handler must be armed before the call, since MessageDlg does not return until a
        // button is clicked. It copies title, text and icon into locals so that they can be
        // checked after the box has closed.
        WhenModal act([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // button() gives null for a button the box does not have, so each case's click has to
            // be one of its own buttons.
            box->button(c.click)->click();
        });
        EXPECT_EQ(qt.MessageDlg("Delete record?", c.type, c.buttons), c.expected);
        // Shows that a window really opened; the result alone could also come from a call that
        // returned without one.
        EXPECT_TRUE(act.Ran());
        EXPECT_EQ(title, MsgDlgCaption(c.type));
        EXPECT_EQ(text, "Delete record?");
        EXPECT_EQ(icon, c.icon);
    }
}

TEST_F(QtDialogsTest, EscapeAnswersCancelElseNo)
{
    // The first case holds both No and Cancel and shows that Cancel goes first. In the last, OK is
    // the only button and becomes the answer.
    const struct {
        TMsgDlgButtons buttons;
        int expected;
    } cases[] = {{mbYesNoCancel, mrCancel}, {mbYes | mbNo, mrNo}, {mbOK, mrOk}};
    for (const auto& c : cases) {
        WhenModal escape([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(qt.MessageDlg("Sure?", mtConfirmation, c.buttons), c.expected);
    }
}

TEST_F(QtDialogsTest, FileDialogTakesFilterTitleAndFolder)
{
    QTemporaryDir dir;
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file has to be there before the dialog is accepted, because the request sets
    // ofFileMustExist.
    QFile(dir.path() + "/links.txt").open(QIODevice::WriteOnly);
    FileRequest request;
    request.Kind = fdOpen;
    request.Title = "Select file to import";
    request.Filter = "Textfiles(*.txt)|*.txt|All files(*.*)|*.*";
    // Starts on the second filter while the handler picks the first, so the answer's FilterIndex
    // of 1 can only come from the choice made in the dialog.
    request.FilterIndex = 2;
    request.InitialDir = dir.path();
    request.DefaultExt = "txt";
    request.Options = ofFileMustExist;
    QStringList filters;
    QString title, selectedFilter, folder, suffix;
    WhenModal act([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // The state set up from the request is read first, because selecting another filter and a
        // file below changes it.
        title = dlg->windowTitle();
        filters = dlg->nameFilters();
        selectedFilter = dlg->selectedNameFilter();
        folder = dlg->directory().absolutePath();
        suffix = dlg->defaultSuffix();
        dlg->selectNameFilter(filters.first());
        dlg->selectFile(dir.path() + "/links.txt");
        // accept is protected in QFileDialog but public in QDialog, so it is called through the
        // base class. It is virtual, so QFileDialog's own version still runs.
        static_cast<QDialog*>(dlg)->accept();
    });
    const FileAnswer answer = qt.ShowFileDialog(request);
    EXPECT_EQ(title, "Select file to import");
    EXPECT_EQ(filters, QStringList({"Textfiles (*.txt)", "All files (*)"}));
    EXPECT_EQ(selectedFilter, "All files (*)");
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(suffix, "txt");
    EXPECT_TRUE(answer.Accepted);
    EXPECT_EQ(answer.FileName, dir.path() + "/links.txt");
    EXPECT_EQ(answer.FilterIndex, 1);
}

TEST_F(QtDialogsTest, CancelledFileDialogAnswersNothing)
{
    WhenModal cancel([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    FileRequest request;
    request.Kind = fdSave;
    // A name is offered beforehand to show that a prefilled dialog still counts as not accepted
    // when it is cancelled.
    request.FileName = "page.htm";
    EXPECT_FALSE(qt.ShowFileDialog(request).Accepted);
}

} // namespace

// Page kinds and the tools they enable.
#include "main_window.h"

#include "db/dataset.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "options.h"
#include "tool_windows.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"

#include <QAction>
#include <QFileInfo>
#include <QStringList>
#include <QToolButton>

namespace app {

namespace {

// Only an existing file counts: a folder gives false, and links are followed. The path is taken as
// it stands, so a bare program name is looked for in the current folder and not along PATH.
bool programExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Keeps a button and its menu item in step, so that one tool never shows two states; item may be
// null for a button that has no menu entry.
void setTool(QToolButton* button, QAction* item, bool on)
{
    button->setEnabled(on);
    if (item)
        item->setEnabled(on);
}

// The id comes from the list query and not from the page table, so the list must be open and on
// the page that is meant.
int currentPageId(TfrmMain& w)
{
    return w.qrySide->FieldByName(QStringLiteral("Id"))->AsInteger();
}

// Stores the kind in the page row through the page table.
void setPageKind(TfrmMain& w, int kind)
{
    // The kind goes to the page table's current row, whichever that is. Callers settle pending
    // edits first, so that this is the row the list shows.
    w.tblSide->Edit();
    w.tblSide->FieldByName(QStringLiteral("Edit"))->SetAsInteger(kind);
    w.tblSide->Post();
}

void runContentDelete(TfrmMain& w, const QString& sql)
{
    // The id is bound, not written into the statement's text.
    w.qryC2T->Close();
    // The statement is set before its parameter is bound, since :ID exists only as part of the
    // statement. The delete then stays in qryC2T, which is shared: code that wants rows from it
    // must set its own SQL again.
    w.qryC2T->SQL = QStringList{sql};
    w.qryC2T->ParamByName(QStringLiteral("ID"))->SetAsInteger(currentPageId(w));
    w.qryC2T->ExecSQL();
}

} // namespace

TToolWindows& ToolWindows()
{
    // One set of tool entries serves the whole program, made on the first call. An entry may be
    // empty, so callers test it before they call it.
    static TToolWindows tools;
    return tools;
}

// Works on its arguments alone and touches no widget. A free page with an FTP program but no
// browser, for example, gets VNEdit, Generate and Transfer, while Preview is false. A kind outside
// the three gives no value, which is different from a value with everything off.
std::optional<TPageToolStates> PageToolStates(int kind, bool ftpProgramExists, bool browserExists)
{
    TPageToolStates s;
    switch (kind) {
    case pkNew:
        s.QuickLinks = true;
        s.VNEdit = true;
        s.NewCaption = true;
        return s;
    case pkFree:
        s.VNEdit = true;
        s.Generate = true;
        s.Transfer = ftpProgramExists;
        s.Preview = browserExists;
        return s;
    case pkQuickLinks:
        s.QuickLinks = true;
        s.Change = true;
        s.Generate = true;
        s.Transfer = ftpProgramExists;
        s.Preview = browserExists;
        return s;
    default:
        return std::nullopt;
    }
}

void ApplyPageTools(TfrmMain& w, int kind)
{
    // Both programs are looked up on disk at each call, so a changed path or a removed program
    // shows the next time the tools are applied.
    const std::optional<TPageToolStates> s =
        PageToolStates(kind, programExists(w.Config.Ftp), programExists(w.Config.Browser));
    // An unknown kind leaves the tools as the previous page set them.
    if (!s)
        return;
    // A tool whose window is not in the program stays off whatever the kind offers.
    const TToolWindows& tools = ToolWindows();
    setTool(w.sbTmplt, w.QuickLinks1, s->QuickLinks && tools.ShowQuickLinks);
    setTool(w.sbData, w.VNEdit1, s->VNEdit && tools.ShowVnEdit);
    w.Change1->setEnabled(s->Change && tools.QuickLinksToMacroText);
    setTool(w.sbExport, w.Generate1, s->Generate && tools.ShowGenerate);
    // All the preview buttons get the same state, whichever of them is shown, so a change of the
    // visible one needs no further enabling.
    for (QToolButton* b : {w.sbPreview, w.sbNetscape, w.sbIexplore, w.sbMosaic})
        b->setEnabled(s->Preview);
    w.Preview1->setEnabled(s->Preview);
    setTool(w.sbFtp, w.Ftp1, s->Transfer);
    if (s->NewCaption)
        w.setWindowTitle(w.CaptionPrefix + QStringLiteral("(new)"));
}

// The tool bar and the menu must exist before this runs, because their buttons and actions are
// connected and disabled here.
void TfrmMain::CreatePageTools()
{
    tblData = new db::TTable(this);
    tblData->setObjectName(QStringLiteral("tblData"));
    tblData->DatabaseName = QStringLiteral("Link");
    tblData->TableName = QStringLiteral("DATA.DB");
    // Change1Click finds a page's text with FindKey on this field.
    tblData->IndexFieldNames = QStringLiteral("ID");

    tblTmplt = new db::TTable(this);
    tblTmplt->setObjectName(QStringLiteral("tblTmplt"));
    tblTmplt->DatabaseName = QStringLiteral("Link");
    tblTmplt->TableName = QStringLiteral("TEMPLATE.DB");
    tblTmplt->IndexFieldNames = QStringLiteral("ID");

    qryC2T = new db::TQuery(this);
    qryC2T->setObjectName(QStringLiteral("qryC2T"));
    qryC2T->DatabaseName = QStringLiteral("Link");
    qryC2T->RequestLive = true;
    qryC2T->SQL = QStringList{QStringLiteral("Select * from cat2tmpt")};

    vcl::Connect(sbTmplt, &QToolButton::clicked, this, [this] { sbTmpltClick(); });
    vcl::Connect(QuickLinks1, &QAction::triggered, this, [this] { sbTmpltClick(); });
    vcl::Connect(sbData, &QToolButton::clicked, this, [this] { sbDataClick(); });
    vcl::Connect(VNEdit1, &QAction::triggered, this, [this] { sbDataClick(); });
    vcl::Connect(sbUrl, &QToolButton::clicked, this, [this] { sbUrlClick(); });
    vcl::Connect(UrlManager1, &QAction::triggered, this, [this] { sbUrlClick(); });
    vcl::Connect(sbExport, &QToolButton::clicked, this, [this] { sbExportClick(); });
    vcl::Connect(Generate1, &QAction::triggered, this, [this] { sbExportClick(); });
    vcl::Connect(Change1, &QAction::triggered, this, [this] { Change1Click(); });
    vcl::Connect(Preferences1, &QAction::triggered, this, [this] { Preferences1Click(); });

    // Until the catalogue shows a page, no page tool is offered. The Url Manager and the
    // preferences are always on once their windows are in the program.
    for (QAction* a : {Generate1, Preview1, Ftp1, Change1, VNEdit1, QuickLinks1})
        a->setEnabled(false);
    for (QToolButton* b : {sbTmplt, sbData, sbExport, sbPreview, sbFtp, sbNetscape, sbIexplore, sbMosaic})
        b->setEnabled(false);
    // Decided once, here: ApplyPageTools does not touch this tool, so its entry must be set before
    // this runs.
    setTool(sbUrl, UrlManager1, bool(ToolWindows().ShowUrlManager));
}

void TfrmMain::dsSideDataChange(db::TField*)
{
    // While a page row is being edited or inserted, the caption and the tools stay as they were.
    if (dsTSide->State() != db::dsBrowse)
        return;
    const bool hasPage = qrySide->Active() && !qrySide->IsEmpty();
    QString title;
    // An empty or closed list is treated like a new page, so the Quick Links and editor tools can
    // be on without any page; their handlers deal with the empty list themselves.
    int kind = pkNew;
    if (hasPage) {
        title = qrySide->FieldByName(QStringLiteral("Title"))->AsString();
        kind = qrySide->FieldByName(QStringLiteral("Edit"))->AsInteger();
    }
    // The title is set before the tools, because ApplyPageTools replaces it with "(new)" for a new
    // page.
    setWindowTitle(CaptionPrefix + title);
    ApplyPageTools(*this, kind);
}

void TfrmMain::sbTmpltClick()
{
    tblSide->CheckBrowseMode();
    if (qrySide->IsEmpty()) {
        vcl::ShowMessage(QStringLiteral("No records in database"));
        return;
    }
    if (ToolWindows().ShowQuickLinks)
        ToolWindows().ShowQuickLinks(*this);
}

void TfrmMain::sbDataClick()
{
    tblSide->CheckBrowseMode();
    const int kind = qrySide->IsEmpty() ? int(pkNew) : qrySide->FieldByName(QStringLiteral("Edit"))->AsInteger();
    // Opening the editor on a new page makes it a free page; with no page at all the edit starts
    // a new row, which is stored as a free page.
    if (kind == pkNew)
        setPageKind(*this, pkFree);
    // Asked again after the store above, which may have given the list its first page.
    if (qrySide->IsEmpty()) {
        vcl::ShowMessage(QStringLiteral("No records in database"));
        return;
    }
    if (ToolWindows().ShowVnEdit)
        ToolWindows().ShowVnEdit(*this);
}

void TfrmMain::sbUrlClick()
{
    tblSide->CheckBrowseMode();
    if (!ToolWindows().ShowUrlManager)
        return;
    HideForTool();
    // The window is hidden by now, so it has to come back on a failure too; otherwise the program
    // would run on with no main window.
    try {
        ToolWindows().ShowUrlManager(*this);
    } catch (...) {
        ShowAfterTool();
        throw;
    }
    ShowAfterTool();
}

void TfrmMain::sbExportClick()
{
    tblSide->CheckBrowseMode();
    if (ToolWindows().ShowGenerate)
        ToolWindows().ShowGenerate(*this);
}

void TfrmMain::Preferences1Click()
{
    // The result of exec is not needed: on OK the dialog has itself stored the configuration and
    // had the preview button chosen.
    TdlgOptions dialog(nullptr);
    dialog.exec();
}

// Turns a Quick Links page into a free page. The text is stored first, and the template is deleted
// only after that, so a failed conversion or store leaves the page with its template and its old
// kind.
void TfrmMain::Change1Click()
{
    if (!ToolWindows().QuickLinksToMacroText)
        return;
    // The page converted is the page marked free below: a pending edit of its row is settled
    // first, so the page table follows the list again.
    tblSide->CheckBrowseMode();
    if (qrySide->IsEmpty())
        return;
    const int id = currentPageId(*this);
    QStringList lines;
    ToolWindows().QuickLinksToMacroText(*this, lines);

    tblData->Open();
    try {
        // A page has one text row: with id 7, an existing row 7 is overwritten, and only when
        // there is none is a row appended and given ID 7.
        if (tblData->FindKey({id})) {
            tblData->Edit();
        } else {
            tblData->Append();
            tblData->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        }
        tblData->FieldByName(QStringLiteral("Data"))->SetLines(lines);
        tblData->Post();
    } catch (...) {
        tblData->Close();
        throw;
    }
    tblData->Close();

    // The delete reads the id from the list again, so the list must still be on the page converted
    // above.
    rmTmplt();
    setPageKind(*this, pkFree);
}

void TfrmMain::rmData()
{
    runContentDelete(*this, QStringLiteral("Delete from data where ID = :ID"));
}

void TfrmMain::rmTmplt()
{
    // The category rows go before the template they belong to: if the second delete fails, a
    // template without categories remains, not categories without a template.
    runContentDelete(*this, QStringLiteral("Delete from cat2tmpt where TmpltID = :ID"));
    runContentDelete(*this, QStringLiteral("Delete from template where ID = :ID"));
}

} // namespace app

// The page catalogue: the list of pages, the edit panel of the current page, sorting,
// filtering and finding, the page table's edit cycle and the Edit menu.
#include "main_window.h"

#include "db/dataset.h"
#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "dbctrls/dbnavigator.h"
#include "tool_windows.h"
#include "vcl/find_dialog.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// The window frame that the layout rules count in the window's outer size: 5 pixels of border
// on each side and a 19-pixel caption. Qt measures the window without it, so the design's
// positions come out the same whatever frame the window manager draws.
constexpr int kFrameWidth = 10;
constexpr int kFrameHeight = 29;
constexpr int kMinOuterWidth = 545;
constexpr int kMinOuterHeight = 350;

const QString kFileName = QStringLiteral("File name");

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

dbctrls::TDBEdit* dbEdit(QWidget* parent, const char* name, db::TDataSource* source, const QString& field, int x, int y,
                         int width)
{
    auto* e = new dbctrls::TDBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDataSource(source);
    e->SetDataField(field);
    e->setGeometry(x, y, width, 21);
    return e;
}

bool editing(const db::TDataSet& ds)
{
    return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

// Hides or sizes a list field only when it differs, so opening the list sends no needless
// layout notices to the grid.
void fieldSetting(db::TField* f, const char* name, bool visible, int displayWidth)
{
    if (!f)
        return;
    f->Name = QLatin1String(name);
    if (f->Visible() != visible)
        f->SetVisible(visible);
    if (displayWidth >= 0 && f->DisplayWidth() != displayWidth)
        f->SetDisplayWidth(displayWidth);
}

} // namespace

void TfrmMain::CreateCatalogue()
{
    // The stand-in for the forms' 8-point sans serif, so the design's positions fit the texts.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    centralWidget()->setFont(font);
    setMinimumSize(kMinOuterWidth - kFrameWidth, kMinOuterHeight - kFrameHeight);

    // Tool bar: the list's and the page's navigators and the find button.
    DBNavigator = new dbctrls::TDBNavigator(Panel1);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setGeometry(5, 4, 101, 25);
    DBNavigator->SetVisibleButtons({dbctrls::nbFirst, dbctrls::nbPrior, dbctrls::nbNext, dbctrls::nbLast});
    DBNavigator->SetHints({QStringLiteral("First record"), QStringLiteral("Previous record"), QStringLiteral("Next record"),
                           QStringLiteral("Last record")});
    DBNavigator->SetDataSource(dsSide);

    dbnTSide = new dbctrls::TDBNavigator(Panel1);
    dbnTSide->setObjectName(QStringLiteral("dbnTSide"));
    dbnTSide->setGeometry(104, 4, 76, 25);
    dbnTSide->SetVisibleButtons({dbctrls::nbInsert, dbctrls::nbDelete, dbctrls::nbCancel});
    dbnTSide->ConfirmDelete = true;
    dbnTSide->SetDataSource(dsTSide);
    // sbSearch and sbAbout were made with the tool bar; the navigators lie under the tool buttons.
    DBNavigator->lower();
    dbnTSide->lower();
    vcl::Connect(sbSearch, &QToolButton::clicked, this, [this] { sbSearchClick(); });

    // Edit panel.
    Label1 = label(Panel5, "Label1", QStringLiteral("Title:"), 8, 23);
    Label2 = label(Panel5, "Label2", QStringLiteral("Comment:"), 8, 51);
    Label3 = label(Panel5, "Label3", QStringLiteral("File name:"), 8, 81);
    dbeTitle = dbEdit(Panel5, "dbeTitle", dsTSide, QStringLiteral("Title"), 65, 20, 236);
    dbeMrknd = dbEdit(Panel5, "dbeMrknd", dsTSide, QStringLiteral("Comment"), 65, 48, 236);
    dbeFilnavn = dbEdit(Panel5, "dbeFilnavn", dsTSide, kFileName, 65, 78, 208);
    Label1->setBuddy(dbeTitle);
    Label2->setBuddy(dbeMrknd);
    Label3->setBuddy(dbeFilnavn);

    sbFileBox = new QToolButton(Panel5);
    sbFileBox->setObjectName(QStringLiteral("sbFileBox"));
    sbFileBox->setToolTip(QStringLiteral("Browse"));
    sbFileBox->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    sbFileBox->setGeometry(276, 77, 25, 21);
    sbFileBox->setFocusPolicy(Qt::NoFocus);
    vcl::Connect(sbFileBox, &QToolButton::clicked, this, [this] { sbFileBoxClick(); });

    GroupBox1 = new QGroupBox(QStringLiteral("Sort By"), Panel5);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(324, 21, 81, 69);
    rbTitle = new QRadioButton(QStringLiteral("Title"), GroupBox1);
    rbTitle->setObjectName(QStringLiteral("rbTitle"));
    rbTitle->setGeometry(8, 20, 68, 17);
    rbTitle->setChecked(true);
    rbCmnt = new QRadioButton(QStringLiteral("Comment"), GroupBox1);
    rbCmnt->setObjectName(QStringLiteral("rbCmnt"));
    rbCmnt->setGeometry(8, 43, 68, 17);

    GroupBox2 = new QGroupBox(QStringLiteral("Filter Comment"), Panel5);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(416, 21, 109, 69);
    eFltr = new QLineEdit(GroupBox2);
    eFltr->setObjectName(QStringLiteral("eFltr"));
    eFltr->setGeometry(8, 18, 93, 21);
    eFltr->setEnabled(false); // until the catalogue is open
    cbEnbl = new QCheckBox(QStringLiteral("Enabled"), GroupBox2);
    cbEnbl->setObjectName(QStringLiteral("cbEnbl"));
    cbEnbl->setGeometry(8, 45, 93, 17);

    // A button only reports its own change of state once on; the other one was switched off.
    vcl::Connect(rbTitle, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbTitleClick();
    });
    vcl::Connect(rbCmnt, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbCmntClick();
    });
    vcl::Connect(cbEnbl, &QCheckBox::toggled, this, [this] { cbEnblClick(); });
    vcl::Connect(eFltr, &QLineEdit::textChanged, this, [this] { eFltrChange(); });

    // The list. Its keys neither insert nor delete: every change of a page goes through the
    // page table and its events.
    DBGrid1 = new dbctrls::TDBGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 8, 517, 217);
    DBGrid1->setFrameShape(QFrame::NoFrame);
    DBGrid1->SetOptions(dbctrls::dgTitles | dbctrls::dgIndicator | dbctrls::dgColumnResize | dbctrls::dgColLines |
                        dbctrls::dgRowLines | dbctrls::dgRowSelect);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(dsSide);
    DBGrid1->OnEnter = [this] { DBGrid1Enter(); };

    fndSide = new vcl::TFindDialog(this);
    fndSide->setObjectName(QStringLiteral("fndSide"));
    fndSide->SetOptions(vcl::frDown | vcl::frHideMatchCase | vcl::frHideWholeWord);
    fndSide->OnFind = [this] { fndSideFind(); };

    SaveDialog1.Title = QStringLiteral("Save as");
    SaveDialog1.DefaultExt = QStringLiteral("htm");
    SaveDialog1.Filter = QStringLiteral("Html(*.htm,*.html,*.ht3)|*.htm;*.html;*.ht3|All files(*.*)|*.*");
    SaveDialog1.Options = vcl::ofOverwritePrompt | vcl::ofHideReadOnly | vcl::ofPathMustExist;

    // The page table's events.
    tblSide->BeforeClose = [this](db::TDataSet&) { tblSideBeforeClose(); };
    tblSide->BeforeInsert = [this](db::TDataSet&) { tblSideBeforeInsert(); };
    tblSide->BeforeEdit = [this](db::TDataSet&) { tblSideBeforeInsert(); };
    tblSide->OnNewRecord = [this](db::TDataSet&) { tblSideNewRecord(); };
    tblSide->AfterInsert = [this](db::TDataSet&) { tblSideAfterInsert(); };
    tblSide->AfterPost = [this](db::TDataSet&) { tblSideAfterPost(); };
    tblSide->AfterCancel = [this](db::TDataSet&) { tblSideAfterCancel(); };
    tblSide->BeforeDelete = [this](db::TDataSet&) { tblSideBeforeDelete(); };
    tblSide->AfterDelete = [this](db::TDataSet&) { tblSideAfterDelete(); };
    using Names = std::initializer_list<std::pair<const char*, const char*>>;
    for (auto [field, name] : Names{{"Id", "tblSideId"}, {"Title", "tblSideTitle"}, {"Comment", "tblSideComment"},
                                    {"File name", "tblSideFilename"}, {"Edit", "tblSideEdit"}})
        if (db::TField* f = tblSide->FindField(QLatin1String(field)))
            f->Name = QLatin1String(name);
    qrySide->AfterOpen = [this](db::TDataSet&) { SetListFields(); };

    // The Edit menu and File, Save.
    // A shortcut does what the menu would offer at that moment: while the menu is closed the
    // three items stay on, and each asks the menu's enabling afresh before it acts.
    vcl::Connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    auto allOn = [this] {
        for (QAction* a : {Undo1, Cut1, Copy1})
            a->setEnabled(true);
    };
    vcl::Connect(Edit1, &QMenu::aboutToHide, this, allOn);
    auto whenOffered = [this, allOn](QAction* item, void (TfrmMain::*handler)()) {
        vcl::Connect(item, &QAction::triggered, this, [this, allOn, item, handler] {
            Edit1Click();
            const bool offered = item->isEnabled();
            // Back on for the next shortcut, unless the open menu shows the state.
            if (!Edit1->isVisible())
                allOn();
            if (offered)
                (this->*handler)();
        });
    };
    whenOffered(Undo1, &TfrmMain::Undo1Click);
    whenOffered(Cut1, &TfrmMain::Cut1Click);
    whenOffered(Copy1, &TfrmMain::Copy1Click);
    vcl::Connect(Paste1, &QAction::triggered, this, [this] { Paste1Click(); });
    vcl::Connect(Find1, &QAction::triggered, this, [this] { sbSearchClick(); });
    vcl::Connect(Insertrecord1, &QAction::triggered, this, [this] { Insertrecord1Click(); });
    vcl::Connect(Deleterecord1, &QAction::triggered, this, [this] { Deleterecord1Click(); });
    // Save settles the page as the list's gaining the focus does; unlike the focus, it is a
    // command, so a closed catalogue reports its error.
    vcl::Connect(Save1, &QAction::triggered, this, [this] { tblSide->CheckBrowseMode(); });
}

void TfrmMain::SetListFields()
{
    // The list keeps its field objects, and their settings, from one run to the next. A field
    // still without its name is new: it starts with the design's width, until the window's
    // size sets the width (SrtFltr, FormResize).
    db::TField* title = qrySide->FindField(QStringLiteral("Title"));
    const bool fresh = title && title->Name.isEmpty();
    fieldSetting(qrySide->FindField(QStringLiteral("Id")), "qrySideId", false, 5);
    fieldSetting(title, "qrySideTitle", true, fresh ? 40 : -1);
    fieldSetting(qrySide->FindField(QStringLiteral("Comment")), "qrySideComment", true, fresh ? 40 : -1);
    fieldSetting(qrySide->FindField(kFileName), "qrySideFilename", false, 30);
    fieldSetting(qrySide->FindField(QStringLiteral("Edit")), "qrySideEdit", false, -1);
}

void TfrmMain::SetListWidths()
{
    // Pascal's div: a signed whole-number division.
    const int width = (Panel2->width() - 65) / 12;
    fieldSetting(qrySide->FindField(QStringLiteral("Title")), "qrySideTitle", true, width);
    fieldSetting(qrySide->FindField(QStringLiteral("Comment")), "qrySideComment", true, width);
}

int16_t TfrmMain::CurrentPageId()
{
    return static_cast<int16_t>(tblSide->FieldByName(QStringLiteral("Id"))->AsInteger());
}

// ---- the list ----

void TfrmMain::SrtFltr()
{
    const bool byTitle = rbTitle->isChecked();
    const QString sortField = byTitle ? QStringLiteral("TITLE") : QStringLiteral("COMMENT");
    const QString filterField = byTitle ? QStringLiteral("COMMENT") : QStringLiteral("TITLE");
    const bool filter = cbEnbl->isChecked() && !eFltr->text().isEmpty();

    qrySide->Close();
    QStringList sql{QStringLiteral("Select * from SIDE")};
    if (filter)
        sql << QStringLiteral("where ") + filterField + QStringLiteral(" like :Fltr");
    sql << QStringLiteral("order by ") + sortField;
    qrySide->SQL = sql;
    if (filter)
        qrySide->ParamByName(QStringLiteral("Fltr"))->SetAsString(vcl::cut(QLatin1Char('%') + eFltr->text() + QLatin1Char('%'), 255));
    qrySide->Open();
    SetListWidths();
}

void TfrmMain::RefreshSide()
{
    db::TBookmark mark = qrySide->GetBookmark();
    SrtFltr();
    // A page no longer listed leaves the first row current, as FindSideID does.
    if (qrySide->BookmarkValid(mark))
        qrySide->GotoBookmark(mark);
    qrySide->FreeBookmark(mark);
}

void TfrmMain::FindSideID(int16_t Id)
{
    qrySide->DisableControls();
    try {
        // The ids are read row by row without moving the cursor, then the cursor moves once: the
        // same row as walking from the first one, without a scroll step for every row passed.
        const int idField = qrySide->FieldByName(QStringLiteral("Id"))->Index();
        int found = 0;
        for (int recNo = 1;; ++recNo) {
            const QVariant v = qrySide->ValueAt(recNo, idField);
            if (!v.isValid())
                break;
            if (v.toInt() == Id) {
                found = recNo;
                break;
            }
        }
        if (found > 1)
            qrySide->SetRecNo(found);
        else
            qrySide->First();
    } catch (...) {
        qrySide->EnableControls();
        throw;
    }
    qrySide->EnableControls();
}

void TfrmMain::rbTitleClick()
{
    rbCmnt->setChecked(false);
    GroupBox2->setTitle(QStringLiteral("Filter Comment"));
    const int16_t id = CurrentPageId();
    SrtFltr();
    FindSideID(id);
}

void TfrmMain::rbCmntClick()
{
    rbTitle->setChecked(false);
    GroupBox2->setTitle(QStringLiteral("Filter Title"));
    const int16_t id = CurrentPageId();
    SrtFltr();
    FindSideID(id);
}

void TfrmMain::cbEnblClick()
{
    const int16_t id = CurrentPageId();
    SrtFltr();
    FindSideID(id);
}

void TfrmMain::eFltrChange()
{
    if (!cbEnbl->isChecked())
        return;
    const int16_t id = CurrentPageId();
    SrtFltr();
    FindSideID(id);
}

// ---- the page table's edit cycle ----

void TfrmMain::tblSideBeforeInsert()
{
    // Detached, the page table keeps its row while the list is run again.
    tblSide->MasterSource = nullptr;
}

void TfrmMain::tblSideNewRecord()
{
    tblSide->FieldByName(QStringLiteral("Edit"))->SetAsInteger(pkNew);
}

void TfrmMain::tblSideAfterInsert()
{
    ApplyPageTools(*this, pkNew);
    setWindowTitle(CaptionPrefix + QStringLiteral("(new)"));
    const QString dir = Config.WorkDir;
    const QString sep = dir.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    tblSide->FieldByName(kFileName)->SetAsString(dir + sep + QStringLiteral("NewFile.htm"));
    m_newPageStart = PageRowValues();
}

QStringList TfrmMain::PageRowValues()
{
    QStringList values;
    for (int i = 0; i < tblSide->FieldCount(); ++i)
        values << tblSide->Fields(i)->AsString();
    return values;
}

void TfrmMain::tblSideAfterPost()
{
    const int16_t id = CurrentPageId();
    if (cbEnbl->isChecked()) {
        // As a user's click would: the switch goes off and its handler runs.
        {
            const QSignalBlocker quiet(cbEnbl);
            cbEnbl->setChecked(false);
        }
        cbEnblClick();
    }
    SrtFltr();
    FindSideID(id);
    tblSide->MasterSource = dsSide;
}

void TfrmMain::tblSideAfterCancel()
{
    tblSide->MasterSource = dsSide;
}

void TfrmMain::tblSideBeforeClose()
{
    if (tblSide->State() == db::dsEdit) {
        tblSide->Post();
    } else if (tblSide->State() == db::dsInsert) {
        // What the user typed into a new page is kept as an edit is; a new page left as it was
        // started holds nothing of the user's and is dropped.
        tblSide->UpdateRecord();
        if (PageRowValues() != m_newPageStart)
            tblSide->Post();
    }
}

void TfrmMain::tblSideBeforeDelete()
{
    // The row being edited is detached, and the list may have moved on or filtered the page out
    // meanwhile; the content rows go by the list's current page, so the list goes to this page
    // first, with the filter switched off if it hides the page (as storing a page does).
    const int16_t id = CurrentPageId();
    auto listed = [&] {
        return !qrySide->IsEmpty() && static_cast<int16_t>(qrySide->FieldByName(QStringLiteral("Id"))->AsInteger()) == id;
    };
    if (!listed()) {
        FindSideID(id);
        if (!listed() && cbEnbl->isChecked()) {
            {
                const QSignalBlocker quiet(cbEnbl);
                cbEnbl->setChecked(false);
            }
            cbEnblClick();
        }
    }
    // Text typed into the edit boxes goes into the row first, so a refused delete keeps it.
    if (editing(*tblSide))
        tblSide->UpdateRecord();
    dsSide->SetEnabled(false);
    dsTSide->SetEnabled(false);
    // Should the engine refuse the delete itself, the after-delete step does not come: the
    // controls come back once the error has been dealt with, also for a row still in edit.
    QTimer::singleShot(0, this, [this] {
        if (!dsSide->Enabled()) {
            dsSide->SetEnabled(true);
            dsTSide->SetEnabled(true);
        }
    });
    try {
        // The history entry goes first: an ini file that cannot be written then stops the delete
        // before the page's content rows are gone, and the page keeps its text or template.
        RemoveFtpHistoryEntry();
        switch (tblSide->FieldByName(QStringLiteral("Edit"))->AsInteger()) {
        case pkFree: rmData(); break;
        case pkQuickLinks: rmTmplt(); break;
        default: break; // a new page has no content rows
        }
    } catch (...) {
        dsSide->SetEnabled(true);
        dsTSide->SetEnabled(true);
        throw;
    }
}

void TfrmMain::tblSideAfterDelete()
{
    SrtFltr();
    // A row deleted while it was being edited was detached: the page table follows the list again.
    tblSide->MasterSource = dsSide;
    dsSide->SetEnabled(true);
    dsTSide->SetEnabled(true);
}

// ---- find ----

void TfrmMain::sbSearchClick()
{
    tblSide->CheckBrowseMode();
    fndSide->Execute();
}

void TfrmMain::fndSideFind()
{
    const QString text = fndSide->FindText().toLower();
    const bool down = fndSide->Options().testFlag(vcl::frDown);
    db::TField* title = qrySide->FieldByName(QStringLiteral("Title"));
    // An empty text is in no title.
    auto matches = [&] { return !text.isEmpty() && title->AsString().toLower().contains(text); };
    dsSide->SetEnabled(false);
    try {
        if (down) {
            qrySide->Next();
            while (!qrySide->Eof() && !matches())
                qrySide->Next();
        } else {
            qrySide->Prior();
            while (!qrySide->Bof() && !matches())
                qrySide->Prior();
        }
    } catch (...) {
        dsSide->SetEnabled(true);
        throw;
    }
    dsSide->SetEnabled(true);
}

// ---- the file name ----

void TfrmMain::sbFileBoxClick()
{
    if (!editing(*tblSide))
        tblSide->Edit();
    SaveDialog1.Filter = QStringLiteral("Html files (*.htm)|*.htm|All files (*.*)|*.*");
    SaveDialog1.Options = {};
    // The path is kept as picked: file names here tell letter case apart.
    if (SaveDialog1.Execute())
        tblSide->FieldByName(kFileName)->SetAsString(SaveDialog1.FileName);
}

void TfrmMain::DBGrid1Enter()
{
    // Entering the list is no command: with the catalogue closed there is nothing to settle.
    if (tblSide->Active())
        tblSide->CheckBrowseMode();
}

// ---- the Edit menu ----

void TfrmMain::Edit1Click()
{
    Undo1->setEnabled(tblSide->Active() && editing(*tblSide));
    const bool selected = dbeTitle->hasSelectedText() || dbeMrknd->hasSelectedText() || dbeFilnavn->hasSelectedText() ||
                          eFltr->hasSelectedText();
    Cut1->setEnabled(selected);
    Copy1->setEnabled(selected);
}

void TfrmMain::Undo1Click()
{
    tblSide->Cancel();
}

namespace {
// The standard cut, copy or paste to the control that has the keyboard focus, if it takes it.
void sendToFocus(const char* command)
{
    if (QWidget* w = QApplication::focusWidget())
        QMetaObject::invokeMethod(w, command);
}
} // namespace

void TfrmMain::Cut1Click() { sendToFocus("cut"); }

void TfrmMain::Copy1Click() { sendToFocus("copy"); }

void TfrmMain::Paste1Click() { sendToFocus("paste"); }

void TfrmMain::Insertrecord1Click()
{
    tblSide->Insert(); // settles a pending edit first
}

void TfrmMain::Deleterecord1Click()
{
    tblSide->CheckBrowseMode();
    tblSide->Delete();
}

// ---- size ----

void TfrmMain::FormResize()
{
    if (width() + kFrameWidth < kMinOuterWidth || height() + kFrameHeight < kMinOuterHeight)
        resize(std::max(width(), kMinOuterWidth - kFrameWidth), std::max(height(), kMinOuterHeight - kFrameHeight));
    const int W = std::max(width() + kFrameWidth, kMinOuterWidth);
    // The panels follow the window before their children are placed.
    if (QLayout* l = centralWidget()->layout())
        l->setGeometry(centralWidget()->rect());

    DBGrid1->resize(Panel2->width() - 18, Panel2->height() - 18);
    sbAbout->move(W - 37, sbAbout->y());
    GroupBox1->move(W - 221, GroupBox1->y());
    GroupBox2->move(W - 129, GroupBox2->y());
    sbFileBox->move(W - 270, sbFileBox->y());
    dbeTitle->resize(W - 310, dbeTitle->height());
    dbeMrknd->resize(W - 310, dbeMrknd->height());
    dbeFilnavn->resize(W - 338, dbeFilnavn->height());
    SetListWidths();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    vcl::Guard([this] { FormResize(); });
}

} // namespace app

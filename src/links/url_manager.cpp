/*
 * Builds the modal window that lists, edits and filters the stored URLs, and wires its controls to
 * the tables of the database "Link". The constructor creates the datasets, menu, tool bar and edit
 * panel in that order, and FormCreate then opens the tables and fills the lists. The upper half
 * edits one URL.DB row through tblCurUrl, with its categories from GRUPPE.DB following as detail
 * rows, while the grid below shows the result of qryUrl. Event handlers reach the window's methods
 * through wrappers such as vcl::Guard and vcl::Connect. Closing passes through done, which settles
 * pending rows before the datasets close; destroying the window without closing it stores nothing.
 */
#include "url_manager.h"

#include "category_editor.h"
#include "category_grid.h"

#include "app/main_window.h"

#include "components/bcombo.h"
#include "components/elastic.h"
#include "components/placemnt.h"
#include "components/valcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/edit_shortcuts.h"
#include "vcl/find_dialog.h"
#include "vcl/guard.h"
#include "vcl/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace links {

// The window constructed last. The destructor clears it only while it still points at the object
// being destroyed, so an older window going away does not wipe out the pointer to a newer one.
TfrmUrl* frmUrl = nullptr;

namespace {

const QString Link = QStringLiteral("Link");

// The window's frame around its client area, and the narrowest the window may be, outside.
constexpr int kFrameWidth = 8;
constexpr int kMinOuterWidth = 480;
// 472 - 8 = 464 pixels, the width at which the controls' coordinates are laid out. The panels are
// sized to it before they record their designed sizes.
constexpr int kDesignClientWidth = 472 - kFrameWidth;

// Creates an edit box bound to one field of source. The position is in design pixels of the panel,
// which rescales it later; the parent widget owns the box.
dbctrls::TDBEdit* dbEdit(QWidget* parent, const char* name, db::TDataSource* source, const QString& field, int left,
                         int top, int width, int height)
{
    auto* e = new dbctrls::TDBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(left, top, width, height);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

// Creates a closed table on the database "Link", owned by owner. Callers still set the index,
// master link, read-only switch and handlers, which is why opening is left to FormCreate.
db::TTable* table(QObject* owner, const char* name, const QString& tableName)
{
    auto* t = new db::TTable(owner);
    t->setObjectName(QLatin1String(name));
    t->DatabaseName = Link;
    t->TableName = tableName;
    return t;
}


// Names a field and adjusts how it is displayed. A field that is not found is skipped silently, an
// empty label or a width of -1 leaves that property alone, but visible is applied on every call,
// so leaving it out shows a hidden field again. The setters run only when the value differs.
void setField(db::TDataSet& ds, const char* field, const char* name, const QString& label = QString(),
              int width = -1, bool visible = true)
{
    db::TField* f = ds.FindField(QLatin1String(field));
    if (!f)
        return;
    f->Name = QLatin1String(name);
    if (!label.isEmpty() && f->DisplayLabel() != label)
        f->SetDisplayLabel(label);
    if (width >= 0 && f->DisplayWidth() != width)
        f->SetDisplayWidth(width);
    if (f->Visible() != visible)
        f->SetVisible(visible);
}


} // namespace

// Empty while there is no main window as well as when no browser is configured; FormCreate treats
// both alike and turns the browser commands off.
QString BrowserPath()
{
    return app::frmMain ? app::frmMain->Config.Browser : QString();
}

// The one shared set of dialog hooks, created on the first call. ShowImport and ShowExport have to
// be assigned before the window is constructed, because CreateToolBar derives the enabling of the
// import and export commands from them.
TUrlManagerDialogs& UrlManagerDialogs()
{
    static TUrlManagerDialogs dialogs;
    return dialogs;
}

TfrmUrl::TfrmUrl(QWidget* parent) : QDialog(parent)
{
    frmUrl = this;
    setObjectName(QStringLiteral("frmUrl"));
    setWindowTitle(QStringLiteral("Url Manager"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);

    // Panel1 and ElasticPanel2 have fixed heights. Only ElasticPanel1 is added with a stretch
    // factor, so the URL grid takes up the height gained or lost when the window is resized.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(33);
    layout->addWidget(Panel1);
    layout->addSpacing(5);
    ElasticPanel2 = new components::TElasticPanel(this);
    ElasticPanel2->setObjectName(QStringLiteral("ElasticPanel2"));
    ElasticPanel2->ElasticVertical = false;
    ElasticPanel2->resize(kDesignClientWidth, 219);
    ElasticPanel2->setFixedHeight(219);
    layout->addWidget(ElasticPanel2);
    layout->addSpacing(10);
    ElasticPanel1 = new components::TElasticPanel(this);
    ElasticPanel1->setObjectName(QStringLiteral("ElasticPanel1"));
    ElasticPanel1->resize(kDesignClientWidth, 167);
    layout->addWidget(ElasticPanel1, 1);

    // The order matters: the edit panel and DBGrid1 bind to data sources made by CreateDataSets,
    // and CreateToolBar switches Import1 and Export1, which CreateMenu has to have made.
    CreateDataSets();
    CreateMenu();
    CreateToolBar();
    CreateEditPanel();

    DBGrid1 = new dbctrls::TDBGrid(ElasticPanel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(0, 0, kDesignClientWidth, 167);
    // The grid is a list to choose from: whole rows are selected and nothing is edited in place.
    // Changes go through the edit panel, which works on a dataset of its own.
    DBGrid1->SetOptions(dbctrls::dgTitles | dbctrls::dgIndicator | dbctrls::dgColumnResize | dbctrls::dgColLines |
                        dbctrls::dgRowLines | dbctrls::dgRowSelect);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(dsUrl);

    FindDialog1 = new vcl::TFindDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    FindDialog1->SetOptions(vcl::frDown | vcl::frHideMatchCase | vcl::frHideWholeWord);
    FindDialog1->OnFind = [this] { FindDialog1Find(); };

    // Only the section is set here. FormShow supplies the file name before it restores the
    // placement.
    Placement = new components::TPlacement(this);
    Placement->Section = QStringLiteral("frmUrl");

    // Tab leaves the drop-down for the grid, which then moves on by one column.
    QWidget::setTabOrder(dbEDesc, DBGrid2);
    QWidget::setTabOrder(DBLookupCombo1, DBGrid2);
    // The panels record their designed sizes, as their windows' first size notices do, so
    // the first size the window is given already scales their controls.
    ElasticPanel1->RescaleChildren();
    ElasticPanel2->RescaleChildren();
    // The minimum is 480 - 8 = 472 pixels inside the frame. It is wider than the 464 asked for in
    // the resize below, so Qt widens the window to 472 and the panels stretch their controls by
    // the difference.
    setMinimumWidth(kMinOuterWidth - kFrameWidth);
    // The height is 480 - 27 = 453. The panels and gaps take 33 + 5 + 219 + 10 + 167 = 434 of it,
    // which leaves 19 pixels for the menu bar; a taller menu bar takes its extra height from the
    // grid.
    resize(kDesignClientWidth, 480 - 27);
    qApp->installEventFilter(this);
    vcl::SetHelpContext(*this, 60);
    // The window has no Cancel button: Escape belongs to the edit of a field, it never closes.
    vcl::KeepOpenOnEscape(*this);
    // Ctrl+Z and the clipboard keys run the Edit menu's commands, also in an edit box.
    vcl::RouteEditShortcuts(this, UndoRecord1, Cut1, Copy1, Paste1);

    // An error in any step is shown, and the window opens as far as it was set up.
    vcl::Guard([this] { FormCreate(); });
}

TfrmUrl::~TfrmUrl()
{
    // Comes off before the rest is torn down, so that no application event is filtered by a window
    // that is already partly destroyed.
    qApp->removeEventFilter(this);
    vcl::Guard([this] { FormDestroy(); });
    // Freed without closing: the datasets go without storing.
    if (frmUrl == this)
        frmUrl = nullptr;
}

// Makes a tool button at a fixed height on Panel1. The icon arrives as an int holding a
// QStyle::StandardPixmap value, and the current style supplies the picture.
QToolButton* TfrmUrl::SpeedButton(const char* name, const QString& hint, int left, int icon)
{
    auto* b = new QToolButton(Panel1);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    b->setAutoRaise(true);
    // Without a focus policy a click leaves the focus in the edit box or grid cell being worked
    // on, so the command acts with that control still focused.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(left, 4, 25, 25);
    return b;
}

// Sets up the datasets and their links without opening them. They are children of the window, so
// they are freed after its own members; m_rules, which is given four of them by reference,
// therefore goes before the datasets it works on.
void TfrmUrl::CreateDataSets()
{
    qryUrl = new db::TQuery(this);
    qryUrl->setObjectName(QStringLiteral("qryUrl"));
    qryUrl->DatabaseName = Link;
    dsUrl = new db::TDataSource(this);
    dsUrl->setObjectName(QStringLiteral("dsUrl"));
    dsUrl->SetDataSet(qryUrl);
    dsUrl->OnDataChange = [this](db::TDataSource&, db::TField* f) { dsUrlDataChange(f); };

    tblCurUrl = table(this, "tblCurUrl", QStringLiteral("URL.DB"));
    tblCurUrl->BeforePost = [this](db::TDataSet&) { tblCurUrlBeforePost(); };
    dsCurUrl = new db::TDataSource(this);
    dsCurUrl->setObjectName(QStringLiteral("dsCurUrl"));
    dsCurUrl->SetDataSet(tblCurUrl);
    dsCurUrl->OnStateChange = [this](db::TDataSource&) { dsCurUrlStateChange(); };
    // The ID display follows the URL row.
    dsCurUrl->OnDataChange = [this](db::TDataSource& source, db::TField*) {
        // The datasets are created before the edit panel, so the handler is in place before the
        // label it writes to.
        if (!dbLID)
            return;
        // A closed table or a missing field gives a null pointer, which clears the label instead
        // of leaving the last ID standing.
        db::TField* id = source.State() != db::dsInactive ? tblCurUrl->FindField(QStringLiteral("ID")) : nullptr;
        dbLID->setText(id ? id->AsString() : QString());
    };

    tblGruppe = table(this, "tblGruppe", QStringLiteral("GRUPPE.DB"));
    // The index on ID and the master field ID together restrict the table to the memberships of
    // the current URL: with tblCurUrl on the row with ID 12, only GRUPPE rows with ID 12 appear.
    // Both names have to match for the link to work.
    tblGruppe->IndexFieldNames = QStringLiteral("ID");
    tblGruppe->MasterSource = dsCurUrl;
    tblGruppe->MasterFields = QStringLiteral("ID");
    tblGruppe->AfterInsert = [this](db::TDataSet&) { tblGruppeAfterInsert(); };
    tblGruppe->AfterPost = [this](db::TDataSet&) { tblGruppeAfterPost(); };
    dstblGruppe = new db::TDataSource(this);
    dstblGruppe->setObjectName(QStringLiteral("dstblGruppe"));
    dstblGruppe->SetDataSet(tblGruppe);
    dstblGruppe->OnStateChange = [this](db::TDataSource&) { dstblGruppeStateChange(); };
    dstblGruppe->OnDataChange = [this](db::TDataSource&, db::TField* f) { dstblGruppeDataChange(f); };

    tblKat = table(this, "tblKat", QStringLiteral("KATEGORI.DB"));
    tblKat->ReadOnly = true;
    // A second cursor on URL.DB, so that a look-up made by the rules does not move tblCurUrl away
    // from the row being edited.
    tblUrl = table(this, "tblUrl", QStringLiteral("URL.DB"));
    delGruppe = new db::TQuery(this);
    delGruppe->setObjectName(QStringLiteral("delGruppe"));
    delGruppe->DatabaseName = Link;
    // The rules set the lookup's index and read-only switch and the clean-up statement.
    m_rules = std::make_unique<TUrlRules>(*tblCurUrl, *tblGruppe, *tblUrl, *delGruppe);
}

void TfrmUrl::CreateMenu()
{
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Categories1 = vcl::MenuItem(File1, "Categories1", QStringLiteral("Cate&gories"));
    File1->addSeparator();
    Import1 = vcl::MenuItem(File1, "Import1", QStringLiteral("&Import"));
    Export1 = vcl::MenuItem(File1, "Export1", QStringLiteral("&Export"));
    File1->addSeparator();
    OpenwithNetscape1 = vcl::MenuItem(File1, "OpenwithNetscape1", QStringLiteral("&Open with Browser"));
    // Carries the same Tag as sbPreview, since both are handed to sbPreviewClick as the sender.
    OpenwithNetscape1->setProperty("Tag", 0);
    Getfrombrowser1 = vcl::MenuItem(File1, "Getfrombrowser1", QStringLiteral("Get &from browser"));
    Getfrombrowser1->setEnabled(false);
    File1->addSeparator();
    Exit1 = vcl::MenuItem(File1, "Exit1", QStringLiteral("&Close"));

    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    NewRecord1 = vcl::MenuItem(Edit1, "NewRecord1", QStringLiteral("&New Record"), QKeySequence(QStringLiteral("Ctrl+N")));
    UndoRecord1 = vcl::MenuItem(Edit1, "UndoRecord1", QStringLiteral("&Undo Record"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Edit1->addSeparator();
    Find1 = vcl::MenuItem(Edit1, "Find1", QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")));
    Edit1->addSeparator();
    Cut1 = vcl::MenuItem(Edit1, "Cut1", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    Copy1 = vcl::MenuItem(Edit1, "Copy1", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    Paste1 = vcl::MenuItem(Edit1, "Paste1", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    Edit1->addSeparator();
    DelCat = vcl::MenuItem(Edit1, "DelCat", QStringLiteral("Delete &Category"));
    Deleterecord1 = vcl::MenuItem(Edit1, "Deleterecord1", QStringLiteral("Delete &Record"));

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = vcl::MenuItem(Help1, "Contents1", QStringLiteral("&Contents"));

    // The menu's shortcuts work from every control of the window.
    for (QAction* a : {NewRecord1, UndoRecord1, Find1, Cut1, Copy1, Paste1})
        addAction(a);
    vcl::Connect(Categories1, &QAction::triggered, this, [this] { SpeedCatClick(); });
    vcl::Connect(Import1, &QAction::triggered, this, [this] { speedImportClick(); });
    vcl::Connect(Export1, &QAction::triggered, this, [this] { Export1Click(); });
    vcl::Connect(OpenwithNetscape1, &QAction::triggered, this, [this] { sbPreviewClick(OpenwithNetscape1); });
    vcl::Connect(Getfrombrowser1, &QAction::triggered, this, [this] { spGetUrlClick(); });
    vcl::Connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    // Brings the enabling of the items up to date just before the menu is seen.
    vcl::Connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    vcl::Connect(NewRecord1, &QAction::triggered, this, [this] { speedNewClick(); });
    vcl::Connect(UndoRecord1, &QAction::triggered, this, [this] { SpeedUndoRecClick(); });
    vcl::Connect(Find1, &QAction::triggered, this, [this] { spFindClick(); });
    // A shortcut does what the menu would offer at that moment: while the menu is closed Cut and
    // Copy stay on, and each asks the menu's enabling afresh before it acts.
    vcl::Connect(Edit1, &QMenu::aboutToHide, this, [this] {
        Cut1->setEnabled(true);
        Copy1->setEnabled(true);
    });
    // The structured bindings are copied into named captures, because C++17 does not let a lambda
    // capture them directly. Each action keeps its own item and member function pointer.
    for (auto [item, handler] : {std::pair{Cut1, &TfrmUrl::Cut1Click}, std::pair{Copy1, &TfrmUrl::Copy1Click}})
        vcl::Connect(item, &QAction::triggered, this, [this, item = item, handler = handler] {
            Edit1Click();
            // Has to be read before the items are switched on again below. With nothing to copy,
            // Ctrl+C finds offered false, both items are turned back on and the handler does not
            // run.
            const bool offered = item->isEnabled();
            // With the menu closed the items have to end up enabled, since Qt does not trigger a
            // disabled action by its shortcut and the next key press would be lost. While the menu
            // is open they keep their state, and its aboutToHide handler restores them.
            if (!Edit1->isVisible()) {
                Cut1->setEnabled(true);
                Copy1->setEnabled(true);
            }
            if (offered)
                (this->*handler)();
        });
    vcl::Connect(Paste1, &QAction::triggered, this, [this] { Paste1Click(); });
    vcl::Connect(DelCat, &QAction::triggered, this, [this] { SpeedDelCatClick(); });
    vcl::Connect(Deleterecord1, &QAction::triggered, this, [this] { SpeedDelClick(); });
    vcl::Connect(Contents1, &QAction::triggered, this, [this] { Contents1Click(); });
}

void TfrmUrl::CreateToolBar()
{
    speedNew = SpeedButton("speedNew", QStringLiteral("New"), 4, QStyle::SP_FileIcon);
    SpeedDel = SpeedButton("SpeedDel", QStringLiteral("Delete record"), 29, QStyle::SP_TrashIcon);
    SpeedDelCat = SpeedButton("SpeedDelCat", QStringLiteral("Delete category"), 54, QStyle::SP_DialogDiscardButton);
    SpeedUndoRec = SpeedButton("SpeedUndoRec", QStringLiteral("Undo Record"), 79, QStyle::SP_ArrowBack);
    SpeedRefresh = SpeedButton("SpeedRefresh", QStringLiteral("Refresh"), 104, QStyle::SP_BrowserReload);
    SpeedCat = SpeedButton("SpeedCat", QStringLiteral("Categories"), 129, QStyle::SP_FileDialogListView);
    speedImport = SpeedButton("speedImport", QStringLiteral("Import"), 154, QStyle::SP_DialogOpenButton);
    spFind = SpeedButton("spFind", QStringLiteral("Find"), 179, QStyle::SP_FileDialogContentsView);
    sbPreview = SpeedButton("sbPreview", QStringLiteral("Open URL in browser"), 208, QStyle::SP_ComputerIcon);
    sbNetscape = SpeedButton("sbNetscape", QStringLiteral("Open URL in Netscape"), 233, QStyle::SP_DriveNetIcon);
    sbIexplore = SpeedButton("sbIexplore", QStringLiteral("Open URL in Internet Explorer"), 258, QStyle::SP_DriveNetIcon);
    sbMosaic = SpeedButton("sbMosaic", QStringLiteral("Open URL in Mosaic"), 283, QStyle::SP_DriveNetIcon);
    // Starts at 233 like sbNetscape, so the two would lie on top of each other if both were
    // visible.
    spGetUrl = SpeedButton("spGetUrl", QStringLiteral("Get URL from browser"), 233, QStyle::SP_ArrowDown);
    // The four buttons share sbPreviewClick, which is given the clicked button; the Tag from 0 to
    // 3 tells them apart.
    sbPreview->setProperty("Tag", 0);
    sbNetscape->setProperty("Tag", 1);
    sbIexplore->setProperty("Tag", 2);
    sbMosaic->setProperty("Tag", 3);
    sbNetscape->hide();
    sbIexplore->hide();
    sbMosaic->hide();
    spGetUrl->setEnabled(false);

    Label5 = vcl::NamedLabel(Panel1, "Label5", QStringLiteral("Show:"), 0, 10);
    ComboFilter = new components::TBCombo(Panel1);
    ComboFilter->setObjectName(QStringLiteral("ComboFilter"));
    ComboFilter->setToolTip(QStringLiteral("Filter"));
    ComboFilter->setMaxVisibleItems(12);
    ComboFilter->setGeometry(311, 6, 145, 21);
    ComboFilter->setFocusPolicy(Qt::StrongFocus);

    vcl::Connect(speedNew, &QToolButton::clicked, this, [this] { speedNewClick(); });
    vcl::Connect(SpeedDel, &QToolButton::clicked, this, [this] { SpeedDelClick(); });
    vcl::Connect(SpeedDelCat, &QToolButton::clicked, this, [this] { SpeedDelCatClick(); });
    vcl::Connect(SpeedUndoRec, &QToolButton::clicked, this, [this] { SpeedUndoRecClick(); });
    // Refreshing means applying the current filter again, so it shares the handler of the filter
    // box.
    vcl::Connect(SpeedRefresh, &QToolButton::clicked, this, [this] { ComboFilterChange(); });
    vcl::Connect(SpeedCat, &QToolButton::clicked, this, [this] { SpeedCatClick(); });
    vcl::Connect(speedImport, &QToolButton::clicked, this, [this] { speedImportClick(); });
    vcl::Connect(spFind, &QToolButton::clicked, this, [this] { spFindClick(); });
    for (QToolButton* b : {sbPreview, sbNetscape, sbIexplore, sbMosaic})
        vcl::Connect(b, &QToolButton::clicked, this, [this, b] { sbPreviewClick(b); });
    vcl::Connect(spGetUrl, &QToolButton::clicked, this, [this] { spGetUrlClick(); });
    // A choice of the user; the program's own filling of the list is no change.
    vcl::Connect(ComboFilter, &components::TBCombo::Change, this, [this] { ComboFilterChange(); });

    // Until their dialogs are in the program, import and export stay off.
    const bool import = bool(UrlManagerDialogs().ShowImport);
    speedImport->setEnabled(import);
    Import1->setEnabled(import);
    Export1->setEnabled(bool(UrlManagerDialogs().ShowExport));
}

void TfrmUrl::CreateEditPanel()
{
    QWidget* p = ElasticPanel2;
    Label1 = vcl::NamedLabel(p, "Label1", QStringLiteral("ID:"), 8, 9);
    Label2 = vcl::NamedLabel(p, "Label2", QStringLiteral("Url:"), 8, 35);
    Label3 = vcl::NamedLabel(p, "Label3", QStringLiteral("Name:"), 8, 61);
    Label4 = vcl::NamedLabel(p, "Label4", QStringLiteral("Descr:"), 8, 87);
    // A plain label with no data binding: the OnDataChange handler of dsCurUrl writes the ID into
    // it.
    dbLID = new QLabel(p);
    dbLID->setObjectName(QStringLiteral("dbLID"));
    dbLID->setGeometry(54, 6, 65, 19);
    dbLID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dbLID->setAutoFillBackground(true);
    dbLID->setBackgroundRole(QPalette::Button);
    dbLID->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    dbEUrl = dbEdit(p, "dbEUrl", dsCurUrl, QStringLiteral("Url"), 54, 32, 402, 21);
    dbEName = dbEdit(p, "dbEName", dsCurUrl, QStringLiteral("Navn"), 54, 58, 402, 21);
    dbEDesc = dbEdit(p, "dbEDesc", dsCurUrl, QStringLiteral("Merknad"), 54, 84, 402, 41);
    Label2->setBuddy(dbEUrl);
    Label3->setBuddy(dbEName);
    Label4->setBuddy(dbEDesc);

    DBGrid2 = new TCategoryGrid(p);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(54, 133, 270, 76);
    DBGrid2->setToolTip(QStringLiteral("Change or add category"));
    DBGrid2->SetOptions(dbctrls::dgEditing | dbctrls::dgTitles | dbctrls::dgIndicator | dbctrls::dgColLines |
                        dbctrls::dgRowLines);
    DBGrid2->SetDataSource(dstblGruppe);

    // Created after DBGrid2 with the same parent, so it is stacked above the grid and can cover
    // the cell it edits. It shares the grid's data source, so both work on the same GRUPPE row.
    DBLookupCombo1 = new components::TDBValueComboBox(p);
    DBLookupCombo1->setObjectName(QStringLiteral("DBLookupCombo1"));
    DBLookupCombo1->SetStyle(components::csDropDownList);
    DBLookupCombo1->setFrame(false); // no 3-D look
    DBLookupCombo1->setMaxVisibleItems(12);
    DBLookupCombo1->SetDataSource(dstblGruppe);
    DBLookupCombo1->SetDataField(QStringLiteral("KatID"));
    DBLookupCombo1->OnEnter = [this] { DBLookupCombo1Enter(); };
    // The drop-down is the KatID cell's editor: when Escape has given the stored category back it
    // hands the keys back to the grid, as a cell's editor closes, so that a further Escape
    // cancels the row there. It is left without a Tab, so none is to be passed on.
    DBLookupCombo1->OnEscape = [this] {
        // Cleared because the focus goes back without a Tab; if it stayed set, the next Tab
        // released in the grid would move one column too far.
        FComboEntered = false;
        DBGrid2->setFocus(Qt::OtherFocusReason);
    };

    DBGrid2->LookupField = [this] { return DBLookupCombo1->GetDataField(); };
    // Turns a stored KatID into the name the grid displays. Each look-up moves the cursor of
    // tblKat, so no other code can count on that table staying on a particular row.
    DBGrid2->CategoryName = [this](int katId) {
        // Left open: a KatID that names no category shows as an empty cell.
        return tblKat->Active() && tblKat->FindKey({katId}) ? tblKat->FieldByName(QStringLiteral("Kategori"))->AsString()
                                                              : QString();
    };
    DBGrid2->OnDrawFocusedLookup = [this](const QRect&) { PlaceLookupCombo(); };
    DBGrid2->OnColExit = [this] { DBGrid2ColExit(); };
    DBGrid2->OnEnter = [this] { DBGrid2Enter(); };
    // A character typed on the category cell moves the focus to the drop-down first and is then
    // passed on, so the key that starts a choice counts as its first character.
    DBGrid2->OnLookupKey = [this](const QString& text) {
        DBLookupCombo1->setFocus(Qt::OtherFocusReason);
        DBLookupCombo1->TypeCharacter(text);
    };
    // Tab in the drop-down moves the focus to the grid, so the release of that same key arrives
    // here. If the drop-down had been entered, one more Tab is sent to leave the cell; clearing
    // the flag keeps later Tabs typed in the grid from being doubled.
    DBGrid2->OnTabKeyUp = [this] {
        if (!FComboEntered)
            return;
        DBGrid2->SendTab();
        FComboEntered = false;
    };
}

// ---- life cycle ----

void TfrmUrl::FormCreate()
{
    // The tables open first because the steps below use their fields and rows. An exception here
    // skips the rest of the method, and tables already open stay open.
    tblGruppe->Open();
    tblCurUrl->Open();
    tblKat->Open();
    // The column would repeat one value on every row, since the master link holds the table to a
    // single ID, and dbLID already shows it.
    setField(*tblGruppe, "ID", "tblGruppeID", QString(), -1, false);
    setField(*tblGruppe, "KatID", "tblGruppeKatID");
    setField(*tblGruppe, "Status", "tblGruppeStatus");
    FillCategoryLists();
    // The list has to be filled before its first entry can be chosen, and the choice stands before
    // the query is run for the first time.
    ComboFilter->SetItemIndex(0);
    RefreshUrlQuery();
    // Stays hidden until the grid draws a focused category cell and has PlaceLookupCombo called.
    DBLookupCombo1->hide();
    if (BrowserPath().isEmpty()) {
        sbPreview->setEnabled(false);
        OpenwithNetscape1->setEnabled(false);
        spGetUrl->setEnabled(false);
    }
    initPreviewBtn();
}

void TfrmUrl::FormShow()
{
    // Set before restoring, and used again by SavePlacement when the window is destroyed.
    Placement->IniFileName = vcl::Application.ExeDir() + QStringLiteral("Vornalis.ini");
    Placement->RestorePlacement();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

bool TfrmUrl::FormClose()
{
    // Comes first, while the datasets are still open. If it raises, nothing has been closed yet,
    // and done keeps the window on screen with its rows intact.
    SettleRows();
    tblCurUrl->Close();
    tblGruppe->Close();
    qryUrl->Close();
    tblKat->Close();
    return true;
}

void TfrmUrl::FormDestroy()
{
    Placement->SavePlacement();
}

// QDialog brings accept, reject and the close button through here, so this one place can refuse to
// close. An exception in FormClose is caught by the guard and leaves closed false; the base method
// is then not called and the window stays open.
void TfrmUrl::done(int result)
{
    bool closed = false;
    vcl::Guard([&] { closed = FormClose(); });
    if (!closed)
        return;
    QDialog::done(result);
}

void TfrmUrl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the placement and focus from being reset under the user.
    if (!event->spontaneous()) {
        // Guarded separately from the resize step, so a failure while restoring the placement does
        // not keep the filter from being lined up.
        vcl::Guard([this] { FormShow(); });
        // The panels rescale their children only once they are shown, after the window's
        // first resize: the filter is lined up again on what they made.
        vcl::Guard([this] { FormResize(); });
    }
}

void TfrmUrl::resizeEvent(QResizeEvent* event)
{
    // The layout has placed the panels, below the menu bar, before this notice comes: they have
    // rescaled their children already.
    QDialog::resizeEvent(event);
    // The guard keeps exceptions from travelling up through Qt's event dispatch, which does not
    // support them.
    vcl::Guard([this] { FormResize(); });
}

} // namespace links

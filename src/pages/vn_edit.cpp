#include "vn_edit.h"

#include "category_browser.h"
#include "generate_dialog.h"
#include "page_writer.h"
#include "url_browser.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "components/placemnt.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbmemo.h"
#include "vcl/application.h"
#include "vcl/classes.h"
#include "vcl/dialogs.h"
#include "vcl/edit_shortcuts.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"
#include "vcl/window_keys.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pages {

TfrmData* frmData = nullptr;

namespace {

// Turns a missing main window into an exception, so the callers need no null test of their own.
app::TfrmMain& mainWindow()
{
    if (!app::frmMain)
        throw vcl::Exception(QStringLiteral("The main window is not open"));
    return *app::frmMain;
}

bool editing(const db::TDataSet& ds)
{
    return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

// Texts composed for insertion are counted strings of this length.
constexpr int MaxInsert = 255;

const QString CrLf = QStringLiteral("\r\n");

} // namespace

TfrmData::TfrmData(QWidget* parent) : QDialog(parent)
{
    frmData = this;
    setObjectName(QStringLiteral("frmData"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    tblData = new db::TTable(this);
    tblData->setObjectName(QStringLiteral("tblData"));
    tblData->DatabaseName = QStringLiteral("Link");
    tblData->TableName = QStringLiteral("DATA.DB");
    tblData->IndexFieldNames = QStringLiteral("ID");
    tblData->BeforePost = [this](db::TDataSet&) { tblDataBeforePost(); };
    tblData->BeforeClose = [this](db::TDataSet&) { tblDataBeforeClose(); };
    dsData = new db::TDataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));

    tblHtml = new db::TTable(this);
    tblHtml->setObjectName(QStringLiteral("tblHtml"));
    tblHtml->DatabaseName = QStringLiteral("Link");
    tblHtml->TableName = QStringLiteral("HTML.DB");
    tblHtml->IndexFieldNames = QStringLiteral("ID");
    tblHtmlCat = new db::TTable(this);
    tblHtmlCat->setObjectName(QStringLiteral("tblHtmlCat"));
    tblHtmlCat->DatabaseName = QStringLiteral("Link");
    tblHtmlCat->TableName = QStringLiteral("HTMLKAT.DB");
    tblHtmlCat->IndexFieldNames = QStringLiteral("KatID");
    tblHtmlCat->ReadOnly = true;
    qryHtml = new db::TQuery(this);
    qryHtml->setObjectName(QStringLiteral("qryHtml"));
    qryHtml->DatabaseName = QStringLiteral("Link");
    qryHtml->UniDirectional = true;
    qryHtml->SQL = QStringList{QStringLiteral("Select * from \"Html.DB\" where KatID = :ID order by Name")};
    pupHtml = new QMenu(this);
    pupHtml->setObjectName(QStringLiteral("pupHtml"));

    Placement = new components::TPlacement(this);
    Placement->setObjectName(QStringLiteral("Placement"));
    Placement->Section = QStringLiteral("frmData");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenu();
    layout->setMenuBar(MainMenu1);
    createToolBar();
    layout->addWidget(Panel1);
    MemoData = new dbctrls::TDBMemo(this);
    MemoData->setObjectName(QStringLiteral("MemoData"));
    MemoData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoData->installEventFilter(this);
    // Undo is the window's: it cancels the text row's edit. The memo keeps no undo of its own,
    // so its context menu cannot undo differently.
    MemoData->setUndoRedoEnabled(false);
    layout->addWidget(MemoData, 1);
    resize(800, 480);

    vcl::SetHelpContext(*this, 40);
    // The window has no Cancel button: Escape only cancels the edit of the text (the memo's
    // own), it never closes the window.
    vcl::KeepOpenOnEscape(*this);
    vcl::RouteEditShortcuts(this, Undo1, Cut1, Copy1, Paste1);

    try {
        FormCreate();
    } catch (...) {
        m_closed = true;
        tblData->BeforeClose = nullptr;
        tblData->Close();
        tblHtml->Close();
        qryHtml->Unprepare();
        app::ShowMainWindowAfterTool();
        throw;
    }
}

TfrmData::~TfrmData()
{
    // FormDestroy: the placement of the window as it was last shown.
    vcl::Guard([this] { Placement->SavePlacement(); });
    if (!m_closed) {
        // Freed without closing: nothing is stored, and the main window comes back.
        hide();
        tblData->BeforeClose = nullptr;
        tblData->Close();
        app::ShowMainWindowAfterTool();
    }
    delete m_katListe;
    delete m_urlListe;
    if (frmData == this)
        frmData = nullptr;
}

// Creates the menus and their actions first, then connects them. Html1 ends with a separator,
// below which HtmlInit adds the categories.
void TfrmData::createMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = MainMenu1->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // Without a key argument the action gets an empty sequence, which means no shortcut.
    auto item = [this](QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // The action belongs to the window as well as to its menu, so its shortcut works while the
        // menu is closed.
        addAction(a);
        return a;
    };
    Fil1 = menu("Fil1", QStringLiteral("&File"));
    Open1 = item(Fil1, "Open1", QStringLiteral("&Open"));
    Generer1 = item(Fil1, "Generer1", QStringLiteral("&Generate..."));
    Preview1 = item(Fil1, "Preview1", QStringLiteral("&Preview"));
    Fil1->addSeparator();
    Save1 = item(Fil1, "Save1", QStringLiteral("&Save"));
    Fil1->addSeparator();
    Close1 = item(Fil1, "Close1", QStringLiteral("&Close"));
    Rediger1 = menu("Rediger1", QStringLiteral("&Edit"));
    Undo1 = item(Rediger1, "Undo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    Rediger1->addSeparator();
    Cut1 = item(Rediger1, "Cut1", QStringLiteral("&Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = item(Rediger1, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item(Rediger1, "Paste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    Rediger1->addSeparator();
    SelectAll1 = item(Rediger1, "SelectAll1", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    Vis1 = menu("Vis1", QStringLiteral("&View"));
    Urlliste1 = item(Vis1, "Urlliste1", QStringLiteral("&Url-list"));
    KategoriListe1 = item(Vis1, "KategoriListe1", QStringLiteral("&Categories"));
    Html1 = menu("Html1", QStringLiteral("&Html"));
    NewHtml1 = item(Html1, "NewHtml1", QStringLiteral("&New Html..."));
    Html1->addSeparator();
    Insertemail1 = item(Html1, "Insertemail1", QStringLiteral("&Insert email"));
    Html1->addSeparator();
    Options1 = menu("Options1", QStringLiteral("&Options"));
    Enter = item(Options1, "Enter", QStringLiteral("CR=<br>"), QKeySequence(Qt::CTRL | Qt::Key_B));
    Enter->setCheckable(true);
    SaveonGenerate1 = item(Options1, "SaveonGenerate1", QStringLiteral("&Save on Generate"));
    SaveonGenerate1->setCheckable(true);
    Help1 = menu("Help1", QStringLiteral("&Help"));
    Contents1 = item(Help1, "Contents1", QStringLiteral("&Contents"));

    vcl::Connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    vcl::Connect(Generer1, &QAction::triggered, this, [this] { btnGenererClick(Generer1); });
    vcl::Connect(Preview1, &QAction::triggered, this, [this] { sbPreviewClick(Preview1); });
    vcl::Connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    vcl::Connect(Close1, &QAction::triggered, this, [this] { Close1Click(); });
    vcl::Connect(Undo1, &QAction::triggered, this, [this] { Undo1Click(); });
    vcl::Connect(Cut1, &QAction::triggered, this, [this] { Cut1Click(); });
    vcl::Connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    vcl::Connect(Paste1, &QAction::triggered, this, [this] { Paste1Click(); });
    vcl::Connect(SelectAll1, &QAction::triggered, this, [this] { SelectAll1Click(); });
    vcl::Connect(Urlliste1, &QAction::triggered, this, [this] { btnUrlListeClick(); });
    vcl::Connect(KategoriListe1, &QAction::triggered, this, [this] { btnKatClick(); });
    vcl::Connect(NewHtml1, &QAction::triggered, this, [this] { sbNewHtmlClick(); });
    vcl::Connect(Insertemail1, &QAction::triggered, this, [this] { sbEmailClick(); });
    vcl::Connect(Enter, &QAction::triggered, this, [this] { EnterClick(); });
    vcl::Connect(SaveonGenerate1, &QAction::triggered, this, [this] { SaveonGenerate1Click(); });
    vcl::Connect(Contents1, &QAction::triggered, this, [this] { Contents1Click(); });
    // The menus show the state of the moment; closed, their commands stay available to the
    // shortcuts, which check the state themselves.
    vcl::Connect(Fil1, &QMenu::aboutToShow, this, [this] { Fil1Click(); });
    vcl::Connect(Rediger1, &QMenu::aboutToShow, this, [this] { Rediger1Click(); });
    vcl::Connect(Fil1, &QMenu::aboutToHide, this, [this] { Save1->setEnabled(true); });
    // Paste1 is not in the list because Rediger1Click does not disable it.
    vcl::Connect(Rediger1, &QMenu::aboutToHide, this, [this] {
        for (QAction* a : {Undo1, Cut1, Copy1})
            a->setEnabled(true);
    });
}

// Creates the buttons in the order they appear. Labels and hints of the category buttons are
// provisional until HtmlInit reads the categories.
void TfrmData::createToolBar()
{
    // A tool bar, so that buttons that do not fit a narrow window move into its extension menu.
    Panel1 = new QToolBar(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Panel1->setFloatable(false);
    auto button = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // No narrower than its text: what does not fit moves into the extension menu.
        b->setMinimumSize(b->sizeHint().expandedTo(QSize(25, 25)));
        b->setFocusPolicy(Qt::NoFocus);
        // On a tool bar the button is shown and hidden through its action.
        b->setProperty("ToolAction", QVariant::fromValue(Panel1->addWidget(b)));
        return b;
    };
    // The sequence is the order on screen; the number is the index in sbHtml and the category id
    // that HtmlInit matches it with. Button 2 follows later, after the link buttons.
    for (int n : {1, 3, 5, 9, 4, 6, 8, 7, 12, 13, 14}) {
        sbHtml[n] = button(QStringLiteral("sbHtml%1").arg(n), QString::number(n), QString());
        // Stays 0 if HtmlInit finds no category of this number.
        sbHtml[n]->setProperty("Tag", 0);
    }
    sbNewHtml = button(QStringLiteral("sbNewHtml"), QStringLiteral("New"), QStringLiteral("Add new Html"));
    sbEmail = button(QStringLiteral("sbEmail"), QStringLiteral("@"), QStringLiteral("Insert e-mail "));
    btnKat = button(QStringLiteral("btnKat"), QStringLiteral("Cat"), QStringLiteral("Link Categories"));
    btnUrlListe = button(QStringLiteral("btnUrlListe"), QStringLiteral("Url"), QStringLiteral("Single links"));
    sbHtml[2] = button(QStringLiteral("sbHtml2"), QStringLiteral("2"), QString());
    sbHtml[2]->setProperty("Tag", 0);
    Panel1->addSeparator();
    btnGenerer = button(QStringLiteral("btnGenerer"), QStringLiteral("Gen"), QStringLiteral("Generate Html"));
    sbPreview = button(QStringLiteral("sbPreview"), QStringLiteral("View"), QStringLiteral("View page in browser"));
    sbNetscape = button(QStringLiteral("sbNetscape"), QStringLiteral("View"), QStringLiteral("View page in Netscape"));
    sbIexplore =
        button(QStringLiteral("sbIexplore"), QStringLiteral("View"), QStringLiteral("View page in Internet Explorer"));
    sbMosaic = button(QStringLiteral("sbMosaic"), QStringLiteral("View"), QStringLiteral("View page in Mosaic"));
    int tag = 0;
    // Numbers the buttons from sbPreview 0 and sbNetscape 1 to sbIexplore 2 and sbMosaic 3.
    // initPreviewBtn gives Preview1 one of these numbers.
    for (QToolButton* b : {sbPreview, sbNetscape, sbIexplore, sbMosaic})
        b->setProperty("Tag", tag++);

    // Slots without a button are null and are skipped.
    for (QToolButton* b : sbHtml)
        if (b)
            vcl::Connect(b, &QToolButton::clicked, this, [this, b] { sbHtmlClick(b); });
    vcl::Connect(sbNewHtml, &QToolButton::clicked, this, [this] { sbNewHtmlClick(); });
    vcl::Connect(sbEmail, &QToolButton::clicked, this, [this] { sbEmailClick(); });
    vcl::Connect(btnKat, &QToolButton::clicked, this, [this] { btnKatClick(); });
    vcl::Connect(btnUrlListe, &QToolButton::clicked, this, [this] { btnUrlListeClick(); });
    vcl::Connect(btnGenerer, &QToolButton::clicked, this, [this] { btnGenererClick(btnGenerer); });
    for (QToolButton* b : {sbPreview, sbNetscape, sbIexplore, sbMosaic})
        vcl::Connect(b, &QToolButton::clicked, this, [this, b] { sbPreviewClick(b); });
}

void TfrmData::FormCreate()
{
    app::TfrmMain& main = mainWindow();
    vcl::TCursorScope hourglass;
    m_pageId = main.qrySide->FieldByName(QStringLiteral("Id"))->AsInteger();
    m_title = main.qrySide->FieldByName(QStringLiteral("Title"))->AsString();

    FUrlListeCreated = false;
    FKatListeCreated = false;
    tblData->Open();
    tblHtml->Open();
    qryHtml->Prepare();
    HtmlInit();
    main.HideForTool();
    initPreviewBtn();
    SaveonGenerate1->setChecked(main.Config.SaveOnGenerate);
    if (!tblData->FindKey({m_pageId}))
        newTextRow();
    // Bound once the row is this page's, so the memo never shows another page's text.
    dsData->SetDataSet(tblData);
    MemoData->SetDataSource(dsData);
    MemoData->SetDataField(QStringLiteral("Data"));
}

// Leaves tblData in insert state without posting, so the skeleton counts as unsaved text and
// closing the window asks about it. Undo1Click uses it to start over.
void TfrmData::newTextRow()
{
    tblData->Append();
    tblData->FieldByName(QStringLiteral("ID"))->SetAsInteger(m_pageId);
    QStringList lines;
    WritePageSkeleton(m_title, lines);
    tblData->FieldByName(QStringLiteral("Data"))->SetLines(lines);
}

void TfrmData::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events also come when a minimized window is restored; placement, title and focus are
    // set at the first one only.
    if (!m_showing) {
        m_showing = true;
        vcl::Guard([this] { FormShow(); });
    }
}

// The program's path with ".ini". Program file names are compared without regard to case, so
// while the program keeps its shipped name this is the main window's Vornalis.ini: when no file of
// exactly that name exists, one whose name differs only in letter case is used.
QString TfrmData::placementIniFile()
{
    const QFileInfo exe(vcl::Application.ExeName());
    // Only the last suffix is replaced: a program called tool.v2.exe gives tool.v2.ini.
    const QString name = exe.completeBaseName() + QStringLiteral(".ini");
    const QDir folder = exe.dir();
    if (!folder.exists(name))
        for (const QString& candidate : folder.entryList(QDir::Files | QDir::Hidden))
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return folder.filePath(candidate);
    // No file matches in any spelling, so the path names one that does not exist yet.
    return folder.filePath(name);
}

void TfrmData::FormShow()
{
    // The file must be known before the placement is read from it. The destructor later saves
    // through the same object.
    Placement->IniFileName = placementIniFile();
    Placement->RestorePlacement();
    setWindowTitle(QStringLiteral("VN Edit - ") + m_title);
    MemoData->setFocus();
}

// Shows the same preview buttons as the main window does, and gives the menu's Preview command the
// Tag of one of them.
void TfrmData::initPreviewBtn()
{
    app::TfrmMain& main = mainWindow();
    const std::pair<QToolButton*, QToolButton*> pairs[] = {
        {sbPreview, main.sbPreview}, {sbNetscape, main.sbNetscape}, {sbIexplore, main.sbIexplore}, {sbMosaic, main.sbMosaic}};
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for all of
    // them here, because FormCreate has already hidden the main window.
    for (const auto& [mine, theirs] : pairs)
        mine->property("ToolAction").value<QAction*>()->setVisible(!theirs->isHidden());
    Preview1->setProperty("Tag", 0);
    const QString browser = main.Config.Browser;
    // An empty path or one that is not an existing file disables previewing altogether, in the
    // toolbar and in the menu.
    if (!browser.isEmpty() && QFileInfo(browser).isFile()) {
        int tag = 0;
        for (QToolButton* b : {sbNetscape, sbIexplore, sbMosaic})
            if (b->property("ToolAction").value<QAction*>()->isVisible())
                tag = b->property("Tag").toInt();
        Preview1->setProperty("Tag", tag);
    } else {
        for (QToolButton* b : {sbPreview, sbNetscape, sbIexplore, sbMosaic})
            b->setEnabled(false);
        Preview1->setEnabled(false);
    }
}

// A freshly appended row counts too, even if the user has typed nothing.
bool TfrmData::Editing() const
{
    return editing(*tblData);
}

// Joins the two parts into one macro on a line of its own: "UrlID=12" and ", Home" become
// <<UrlID=12, Home>> and a line end.
void TfrmData::InsertMacro(const QString& a, const QString& b)
{
    // The macro is cut inside, so that its closing ">>" and the line end always stay.
    const QString tail = QStringLiteral(">>") + CrLf;
    // The tail takes 4 characters, so the front is limited to 251 and the whole to 255.
    MemoData->InsertText(vcl::cut(QStringLiteral("<<") + a + b, MaxInsert - int(tail.size())) + tail);
}

// Inserts the configured name followed by a mailto link that shows the address. The fixed parts
// take 24 characters, which leaves 231 of the 255 for the name and twice the address.
void TfrmData::sbEmailClick()
{
    const app::TConfig& config = mainWindow().Config;
    MemoData->InsertText(vcl::cut(config.Name + QStringLiteral(", <a href=\"mailto:") + config.email +
                                      QStringLiteral("\">") + config.email + QStringLiteral("</a>"),
                                  MaxInsert));
}

bool TfrmData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoData) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The memo would take Ctrl+A for itself; the window's Select All runs instead.
            auto* key = static_cast<QKeyEvent*>(event);
            // Compares the modifiers exactly, so Ctrl+Shift+A is left to the memo.
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A)
                return true;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Covers the main and the keypad Enter key. The event is not consumed: after the <br>
            // is inserted the memo still handles the key and breaks the line.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && Enter->isChecked())
                vcl::Guard([this] { MemoData->InsertText(QStringLiteral("<br>")); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmData::Open1Click()
{
    vcl::TOpenDialog dialog(QStringLiteral("OpenDialog1"));
    dialog.Filter = QStringLiteral("TekstFiler(*.txt)|*.txt|Html(*.htm,*.html,*.ht3)|*.htm;*.html;*.ht3|Alle filer(*.*)|*.*");
    dialog.Options = vcl::ofPathMustExist | vcl::ofFileMustExist;
    if (!dialog.Execute())
        return;
    vcl::TStringList lines;
    // Read before the memo is touched, so a file that cannot be loaded leaves the text as it was.
    lines.LoadFromFile(dialog.FileName);
    if (!MemoData->StartEdit())
        return;
    // With everything selected, the insertion replaces the whole text and does not add to it.
    MemoData->selectAll();
    MemoData->InsertText(lines.join(u'\n'));
}

// Does nothing without a pending edit. Posting runs tblDataBeforePost first, which may have to
// store the page itself.
void TfrmData::Save1Click()
{
    if (Editing())
        tblData->Post();
}

// Drops all changes since the last save at once, not just the latest one. An existing row simply
// returns to its stored text.
void TfrmData::Undo1Click()
{
    if (!Editing())
        return;
    // Has to be read before Cancel, which ends the insert state.
    const bool inserting = tblData->State() == db::dsInsert;
    if (!inserting) {
        tblData->Cancel();
        return;
    }
    // A text never saved goes back to the skeleton it started with, still unsaved, so the
    // editor stays on this page's row.
    tblData->DisableControls();
    try {
        tblData->Cancel();
        newTextRow();
    } catch (...) {
        // The calls must balance: without this one a failure would leave the memo cut off from the
        // table.
        tblData->EnableControls();
        throw;
    }
    tblData->EnableControls();
}

void TfrmData::Cut1Click() { MemoData->cut(); }

void TfrmData::Copy1Click() { MemoData->copy(); }

void TfrmData::Paste1Click() { MemoData->paste(); }

void TfrmData::SelectAll1Click()
{
    // If the memo cannot go into editing, nothing is selected and the focus stays where it is.
    if (!MemoData->StartEdit())
        return;
    MemoData->setFocus();
    MemoData->selectAll();
}

void TfrmData::Fil1Click()
{
    Save1->setEnabled(Editing());
}

// Cutting and copying need a selection, undo needs a pending edit. The aboutToHide handler
// reverses this when the menu closes.
void TfrmData::Rediger1Click()
{
    const bool selection = MemoData->textCursor().hasSelection();
    Cut1->setEnabled(selection);
    Copy1->setEnabled(selection);
    Undo1->setEnabled(Editing());
}

void TfrmData::Close1Click() { close(); }

void TfrmData::btnUrlListeClick()
{
    // The picker is created at the first use and kept until this form closes, so it reopens with
    // its earlier state.
    if (!FUrlListeCreated) {
        // As a child of this modal window it stays usable beside it; other windows of the program
        // are blocked.
        m_urlListe = new TfrmUrlListe(this);
        FUrlListeCreated = true;
    }
    m_urlListe->show();
    // A picker that is already open may be covered by this window, where show() alone would change
    // nothing.
    m_urlListe->raise();
    m_urlListe->activateWindow();
}

void TfrmData::btnKatClick()
{
    // Works like the URL picker: created once, then hidden and shown again until FormClose frees
    // it.
    if (!FKatListeCreated) {
        m_katListe = new TfrmKatListe(this);
        FKatListeCreated = true;
    }
    m_katListe->show();
    m_katListe->raise();
    m_katListe->activateWindow();
}

void TfrmData::EnterClick()
{
    // The action has toggled its check mark; Enter reads it at each key press.
}

void TfrmData::SaveonGenerate1Click()
{
    app::TfrmMain& main = mainWindow();
    main.Config.SaveOnGenerate = SaveonGenerate1->isChecked();
    // Written at once, so the choice is kept even if the text is later abandoned.
    main.WriteConfig();
}

void TfrmData::Contents1Click() { vcl::Application.HelpContext(1); }

// A new page may itself still be unsaved in the main window. It is stored first, and the text row
// then takes over the Id found in the page's record, so that the two belong together.
void TfrmData::tblDataBeforePost()
{
    app::TfrmMain& main = mainWindow();
    if (main.tblSide->State() == db::dsInsert) {
        main.tblSide->Post();
        tblData->FieldByName(QStringLiteral("ID"))->SetAsInteger(
            main.tblSide->FieldByName(QStringLiteral("Id"))->AsInteger());
    }
}

// Catches a table that is closed with an edit still open. After FormClose there is nothing left to
// post, as it has already saved or cancelled.
void TfrmData::tblDataBeforeClose()
{
    if (Editing())
        tblData->Post();
}

// With Save on Generate off the user is asked, and No generates from the stored text while the
// edit stays open. With it on, the text is saved without a question.
void TfrmData::btnGenererClick(QObject* sender)
{
    if (Editing() && !SaveonGenerate1->isChecked()) {
        if (vcl::MessageDlg(QStringLiteral("Save changes before generating Html-page?"), vcl::mtConfirmation,
                            vcl::mbYes | vcl::mbNo) == vcl::mrYes)
            tblData->Post();
    } else if (Editing()) {
        // Moves the memo's text into the record first, since Modified() can only tell about
        // changes that have arrived there.
        tblData->UpdateRecord();
        // A new row is posted even if unchanged, because it is not in the table yet. An existing
        // row without changes is cancelled, which spares a write.
        if (tblData->State() == db::dsInsert || tblData->Modified())
            tblData->Post();
        else
            tblData->Cancel();
    }
    generate(sender);
}

// Previewing shows the file generated last, so unsaved text raises a question: Yes saves and
// generates first, No shows the older file, Cancel stops.
void TfrmData::sbPreviewClick(QObject* sender)
{
    if (Editing()) {
        const int answer = vcl::MessageDlg(QStringLiteral("Only last generated files can be previewed !") + CrLf +
                                               QStringLiteral("Save and Generate new html file ?"),
                                           vcl::mtConfirmation, vcl::mbYes | vcl::mbNo | vcl::mbCancel);
        if (answer == vcl::mrCancel)
            return;
        if (answer == vcl::mrYes) {
            tblData->Post();
            generate(sender);
        }
    }
    // The sender is handed on so that the main window can tell which button or menu entry was
    // used.
    mainWindow().sbPreviewClick(sender);
}

// Runs the dialog's OK handler directly without showing the dialog, so the user is not asked for
// settings.
void TfrmData::generate(QObject* sender)
{
    TdlgGen dialog;
    dialog.OKBtnClick(sender);
}

bool TfrmData::FormClose()
{
    app::TfrmMain& main = mainWindow();
    if (Editing()) {
        if (vcl::MessageDlg(QStringLiteral("Save changes ?"), vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) ==
            vcl::mrYes) {
            main.tblSide->Edit();
            main.tblSide->FieldByName(QStringLiteral("Edit"))->SetAsInteger(app::pkFree);
            main.tblSide->Post();
            tblData->Post();
            main.RefreshSide();
        } else {
            tblData->Cancel();
        }
    }
    m_closed = true;
    tblData->Close();
    tblHtml->Close();
    // Closing a picker only hides it; VN Edit's closing frees both.
    delete m_katListe;
    m_katListe = nullptr;
    delete m_urlListe;
    m_urlListe = nullptr;
    FKatListeCreated = FUrlListeCreated = false;
    qryHtml->Unprepare();
    return true;
}

void TfrmData::done(int result)
{
    if (!m_closed) {
        bool closed = false;
        vcl::Guard([&] { closed = FormClose(); });
        // A failed save keeps the window open with the text still in editing.
        if (!closed)
            return;
        QDialog::done(result);
        // Once this window is off the screen.
        app::ShowMainWindowAfterTool();
        return;
    }
    QDialog::done(result);
}

// Blocks until the editor is closed. The form lives on the stack, so its destructor saves the
// window placement on return; without a main window the constructor throws and nothing opens.
void ShowVnEdit()
{
    TfrmData form;
    form.exec();
}

} // namespace pages

#include "main_window.h"

#include "about_box.h"
#include "components/oneinst.h"
#include "components/placemnt.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/table.h"
#include "db/datasource.h"
#include "vcl/application.h"
#include "vcl/edit_shortcuts.h"
#include "vcl/guard.h"
#include "vcl/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace app {

TfrmMain* frmMain = nullptr;

namespace {
// The menu owns the action it creates, so the returned pointer is valid only as long as the menu
// lives.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    resize(535, 396 + 24);
    vcl::SetHelpContext(*this, 1);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("Body"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    setCentralWidget(body);

    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(33);
    layout->addWidget(Panel1);

    Panel5 = new QFrame(body);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel5->setFixedHeight(119);
    layout->addWidget(Panel5);

    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(Panel2, 1);

    CreateMenu();
    CreateToolBar();
    CreateDataSets();
    CreateCatalogue();
    CreatePageTools();
    CreatePreviewTools();
    // Ctrl+Z and the clipboard keys run the Edit menu's commands, also in an edit box.
    vcl::RouteEditShortcuts(this, Undo1, Cut1, Copy1, Paste1);

    Placement = new components::TPlacement(this);
    Placement->Section = QStringLiteral("frmMain");

    // With its components in place and before the creation handler: a second copy ends here.
    OneInstance1 = new components::TOneInstance(this);
    OneInstance1->DisplayMessage = true;
    OneInstance1->Loaded();

    // An error in any step is shown, and the window goes on as far as it was set up.
    vcl::Guard([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    // An exception that escaped a destructor would end the program, hence the guard. Placement is
    // a child of the window and is still alive here, as children are deleted later by the base
    // class.
    vcl::Guard([this] { FormDestroy(); });
    if (frmMain == this)
        frmMain = nullptr;
}

QString TfrmMain::IniFileName() const
{
    // The name is appended directly, so ExeDir() has to end with a path separator; the "system"
    // folder in FormCreate relies on the same.
    return vcl::Application.ExeDir() + QStringLiteral("Vornalis.ini");
}

void TfrmMain::CreateMenu()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Generate1 = menuItem(File1, "Generate1", QStringLiteral("&Generate..."));
    Preview1 = menuItem(File1, "Preview1", QStringLiteral("&Preview"));
    Ftp1 = menuItem(File1, "Ftp1", QStringLiteral("&Ftp..."));
    Change1 = menuItem(File1, "Change1", QStringLiteral("&Change type"));
    File1->addSeparator();
    Save1 = menuItem(File1, "Save1", QStringLiteral("&Save"));
    File1->addSeparator();
    Preferences1 = menuItem(File1, "Preferences1", QStringLiteral("&Preferences..."));
    File1->addSeparator();
    Exit1 = menuItem(File1, "Exit1", QStringLiteral("E&xit"));

    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Undo1 = menuItem(Edit1, "Undo1", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Edit1->addSeparator();
    Cut1 = menuItem(Edit1, "Cut1", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    Copy1 = menuItem(Edit1, "Copy1", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    Paste1 = menuItem(Edit1, "Paste1", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    Edit1->addSeparator();
    Find1 = menuItem(Edit1, "Find1", QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    Edit1->addSeparator();
    Insertrecord1 = menuItem(Edit1, "Insertrecord1", QStringLiteral("&Insert record"));
    Deleterecord1 = menuItem(Edit1, "Deleterecord1", QStringLiteral("&Delete record"));

    Tools1 = menuBar()->addMenu(QStringLiteral("&Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    VNEdit1 = menuItem(Tools1, "VNEdit1", QStringLiteral("VN &Edit"), QKeySequence(QStringLiteral("Ctrl+E")));
    QuickLinks1 = menuItem(Tools1, "QuickLinks1", QStringLiteral("&Quick Links"), QKeySequence(QStringLiteral("Ctrl+Q")));
    UrlManager1 = menuItem(Tools1, "UrlManager1", QStringLiteral("&Url Manager"), QKeySequence(QStringLiteral("Ctrl+U")));

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help2 = menuItem(Help1, "Help2", QStringLiteral("&Contents"));
    Help1->addSeparator();
    About1 = menuItem(Help1, "About1", QStringLiteral("&About"));

    vcl::Connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    vcl::Connect(Help2, &QAction::triggered, this, [this] { Help2Click(); });
    vcl::Connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

QToolButton* TfrmMain::SpeedButton(const char* name, const QString& hint, int left, int style)
{
    auto* button = new QToolButton(Panel1);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // The parameter hides QWidget::style(), so the method needs this->. The number passed in must
    // be a QStyle::StandardPixmap value.
    button->setIcon(this->style()->standardIcon(static_cast<QStyle::StandardPixmap>(style)));
    button->setAutoRaise(true);
    // A speed button never takes the keyboard focus: a blank typed after a click must not press it.
    button->setFocusPolicy(Qt::NoFocus);
    // Positions are fixed, with no layout on Panel1. Buttons in a group are 24 apart and 25 wide,
    // so one at 233 reaches 258 and shares a pixel column with its neighbour at 257; wider steps
    // separate the groups.
    button->setGeometry(left, 4, 25, 25);
    return button;
}

void TfrmMain::CreateToolBar()
{
    sbSearch = SpeedButton("sbSearch", QStringLiteral("Find"), 195, QStyle::SP_FileDialogContentsView);
    sbTmplt = SpeedButton("sbTmplt", QStringLiteral("Quick Links"), 233, QStyle::SP_FileDialogListView);
    sbData = SpeedButton("sbData", QStringLiteral("VN Edit"), 257, QStyle::SP_FileDialogDetailedView);
    sbUrl = SpeedButton("sbUrl", QStringLiteral("Url Manager"), 281, QStyle::SP_DirLinkIcon);
    sbExport = SpeedButton("sbExport", QStringLiteral("Generate Html"), 320, QStyle::SP_DialogSaveButton);
    sbPreview = SpeedButton("sbPreview", QStringLiteral("View page in browser"), 344, QStyle::SP_ComputerIcon);
    sbFtp = SpeedButton("sbFtp", QStringLiteral("Transfer"), 368, QStyle::SP_ArrowUp);
    sbNetscape = SpeedButton("sbNetscape", QStringLiteral("View page in Netscape"), 416, QStyle::SP_DriveNetIcon);
    sbIexplore = SpeedButton("sbIexplore", QStringLiteral("View page in Internet Explorer"), 440, QStyle::SP_DriveNetIcon);
    sbMosaic = SpeedButton("sbMosaic", QStringLiteral("View page in Mosaic"), 464, QStyle::SP_DriveNetIcon);
    // Measured from the right edge once, while the window still has its initial width: 535 - 37
    // gives 498. It depends on the resize at the start of the constructor.
    sbAbout = SpeedButton("sbAbout", QStringLiteral("Help Contents"), width() - 37, QStyle::SP_MessageBoxQuestion);
    sbPreview->setProperty("Tag", 0);
    sbNetscape->setProperty("Tag", 1);
    sbIexplore->setProperty("Tag", 2);
    sbMosaic->setProperty("Tag", 3);
    // One preview button shows at a time; the command-line one until a browser is chosen.
    sbNetscape->hide();
    sbIexplore->hide();
    sbMosaic->hide();
    vcl::Connect(sbAbout, &QToolButton::clicked, this, [this] { Help2Click(); });
}

void TfrmMain::CreateDataSets()
{
    // Nothing is opened in this method: the database has no path until FormCreate adds it. "Link"
    // is the name by which the query and the table below find this database, so the three must
    // agree.
    dbLink = new db::TDatabase(this);
    dbLink->setObjectName(QStringLiteral("dbLink"));
    dbLink->DatabaseName = QStringLiteral("Link");
    dbLink->DriverName = QStringLiteral("STANDARD");
    dbLink->LoginPrompt = false;

    qrySide = new db::TQuery(this);
    qrySide->setObjectName(QStringLiteral("qrySide"));
    qrySide->DatabaseName = QStringLiteral("Link");
    qrySide->RequestLive = true;
    qrySide->SQL = QStringList{QStringLiteral("Select * from SIDE order by TITLE")};

    dsSide = new db::TDataSource(this);
    dsSide->setObjectName(QStringLiteral("dsSide"));
    dsSide->SetDataSet(qrySide);

    // Reads the same SIDE data as the query, but as its detail: when the list stands on Id 7, this
    // table is limited to the record with Id 7. The link searches by Id, which is why the index is
    // on Id and not on the title.
    tblSide = new db::TTable(this);
    tblSide->setObjectName(QStringLiteral("tblSide"));
    tblSide->DatabaseName = QStringLiteral("Link");
    tblSide->TableName = QStringLiteral("SIDE.DB");
    tblSide->IndexFieldNames = QStringLiteral("Id");
    tblSide->MasterSource = dsSide;
    tblSide->MasterFields = QStringLiteral("Id");

    dsTSide = new db::TDataSource(this);
    dsTSide->setObjectName(QStringLiteral("dsTSide"));
    dsTSide->SetDataSet(tblSide);
    // Attached to dsTSide, so it runs for changes in tblSide and not for those in qrySide,
    // whatever the handler's name suggests.
    dsTSide->OnDataChange = [this](db::TDataSource&, db::TField* field) { dsSideDataChange(field); };
}

void TfrmMain::FormCreate()
{
    // Comes first because the later steps depend on it: WriteConfig stores the values just read,
    // which are the defaults when there is no file yet.
    ReadConfig();
    // A file that cannot be written is reported, and the pages are opened all the same.
    if (!QFileInfo::exists(IniFileName()))
        vcl::Guard([this] { WriteConfig(); });
    // The path has to be among the parameters before Open(). A program folder "C:\App\" gives
    // "PATH=C:\App\system".
    dbLink->Params.append(QStringLiteral("PATH=") + vcl::Application.ExeDir() + QStringLiteral("system"));
    dbLink->Open();
    vcl::Application.HelpFile = vcl::Application.ExeDir() + QStringLiteral("VORNALIS.HLP");
    // The master is opened before its detail, so tblSide opens on the record of the list's current
    // row.
    qrySide->Open();
    tblSide->Open();
    // Reached only when the database and both data sets have opened; an exception above skips this
    // and everything below it.
    eFltr->setEnabled(true);
    QApplication::clipboard()->clear();
    // RestorePlacement needs the file name, so the name is set first.
    Placement->IniFileName = IniFileName();
    Placement->RestorePlacement();
    initPreviewBtn(this);
}

void TfrmMain::FormShow()
{
    QString title;
    // The table is closed if FormCreate stopped early. The caption is then the prefix alone, and
    // no field is read.
    if (tblSide->Active())
        title = tblSide->FieldByName(QStringLiteral("Title"))->AsString();
    setWindowTitle(CaptionPrefix + title);
}

bool TfrmMain::FormClose()
{
    // The list is closed before the page table. If the table then refuses to close, the list is
    // opened again, so the window is left with both.
    qrySide->Close();
    try {
        tblSide->Close();
    } catch (...) {
        // The pending page edit could not be stored: the window stays open with its list.
        qrySide->Open();
        // Goes on to the guard in closeEvent, where closed is still false and the close is
        // refused.
        throw;
    }
    // No configuration may be written after this: WriteConfig would take the missing list for an
    // empty one and replace the stored entries with Count=0.
    Config.FtpHistory.reset();
    return true;
}

void TfrmMain::FormDestroy()
{
    Placement->SavePlacement();
}

// The app:: prefix is needed here and in the two methods below, because the member of the same
// name hides the free function.
void TfrmMain::ReadConfig() { app::ReadConfig(Config, IniFileName()); }

void TfrmMain::WriteConfig() { app::WriteConfig(Config, IniFileName()); }

void TfrmMain::RemoveFtpHistoryEntry()
{
    // The name comes from tblSide's current record, so this has to run while the page is still the
    // current one.
    app::RemoveFtpHistoryEntry(Config, IniFileName(), tblSide->FieldByName(QStringLiteral("File name"))->AsString());
}

// close() sends a close event, so the menu command passes the same check for an unsaved edit as
// the window's own close button.
void TfrmMain::Exit1Click() { close(); }

void TfrmMain::Help2Click() { vcl::Application.HelpContext(1); }

void TfrmMain::About1Click()
{
    TAboutBox box(this);
    box.exec();
}

// Runs at each showing, so the caption is set afresh when the window returns after a tool window.
void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    vcl::Guard([this] { FormShow(); });
}

void TfrmMain::HideForTool()
{
    if (isVisible())
        m_placeBeforeTool = geometry().topLeft();
    hide();
}

void TfrmMain::ShowAfterTool()
{
    // Qt leaves a window whose place the program never set (a move to where it stands does not
    // count) to the window manager, which places it anew when it comes back. Set on the platform
    // window, the place is the program's own, and the window manager keeps it.
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (m_placeBeforeTool && normal && windowHandle())
        windowHandle()->setPosition(*m_placeBeforeTool);
    m_placeBeforeTool.reset();
    show();
    raise();
    activateWindow();
}

void ShowMainWindowAfterTool()
{
    if (frmMain)
        frmMain->ShowAfterTool();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A page edit that cannot be stored keeps the window open with the edit, so nothing is lost.
    bool closed = false;
    // The flag is set only when FormClose returns; an exception leaves it false.
    vcl::Guard([&] { closed = FormClose(); });
    if (!closed) {
        event->ignore();
        return;
    }
    // Qt checks this attribute after the event has been handled, so setting it here is early
    // enough to have the window deleted, and a refused close never sets it. Deletion runs the
    // destructor, which saves the position, so the window must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

} // namespace app

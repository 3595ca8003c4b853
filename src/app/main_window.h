#pragma once
// The main window: the page catalogue and the tools opened from it.
#include "app/config.h"
#include "vcl/dialogs.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace components { class TOneInstance; class TPlacement; }
namespace dbctrls {
class TDBEdit;
class TDBGrid;
class TDBNavigator;
} // namespace dbctrls
namespace vcl { class TFindDialog; }
namespace db {
class TDatabase;
class TDataSource;
class TQuery;
class TTable;
class TField;
} // namespace db

namespace app {

// The longest page file name: the width of the page row's `File name`; a name is used whole.
inline constexpr int MaxPageFileName = 255;

class TOutputFile;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    TConfig Config;
    QString CaptionPrefix;

    // "Vornalis.ini" in the program's folder.
    QString IniFileName() const;

    void ReadConfig();
    void WriteConfig();
    void RemoveFtpHistoryEntry();

    // Handlers of the window itself.
    void FormCreate();
    void FormShow();
    bool FormClose();
    void FormDestroy();

    // A tool window that takes this window's place while it is open hides it with HideForTool and
    // gives it back with ShowAfterTool once the tool window is off the screen. The window comes
    // back where it stood: its place is set again, so the window manager does not place it anew.
    void HideForTool();
    void ShowAfterTool();

    void Exit1Click();
    void Help2Click();
    void About1Click();

    // The page catalogue (catalogue.cpp).
    // Runs the list again from the sort and filter controls; its first row is then current.
    void SrtFltr();
    // Runs the list again and stays on the same page.
    void RefreshSide();
    // Makes the list row of this page current, else the first row.
    void FindSideID(int16_t Id);
    // Opens File on Name for writing (output_file.cpp); on failure asks for another file. Name
    // comes back unchanged (opened as given), changed (opened on the file chosen) or empty
    // (nothing opened: skip the page). The caller commits the file when the page is complete.
    void OpenOutputFile(TOutputFile& File, QString& Name);

    // The page table's events.
    void tblSideBeforeClose();
    void tblSideBeforeInsert(); // also before an edit
    void tblSideNewRecord();
    void tblSideAfterInsert();
    void tblSideAfterPost();
    void tblSideAfterCancel();
    void tblSideBeforeDelete();
    void tblSideAfterDelete();
    // The catalogue's controls.
    void rbTitleClick();
    void rbCmntClick();
    void cbEnblClick();
    void eFltrChange();
    void sbSearchClick();
    void fndSideFind();
    void sbFileBoxClick();
    void DBGrid1Enter();
    void FormResize();
    // The Edit menu.
    void Edit1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Insertrecord1Click();
    void Deleterecord1Click();

    // Page kinds and the tools they enable (page_tools.cpp).
    void CreatePageTools();
    void CreatePreviewTools();
    void dsSideDataChange(db::TField* field);
    void sbTmpltClick();
    void sbDataClick();
    void sbUrlClick();
    void sbExportClick();
    void Preferences1Click();
    void Change1Click();
    void rmData();
    void rmTmplt();

    // Preview in the browser (preview.cpp). Sender carries the browser kind in its "Tag".
    void initPreviewBtn(QObject* Sender);
    void sbPreviewClick(QObject* Sender);
    void Preview1Click(QObject* Sender);
    bool ftpChkFiles(const QString& Kind, const QString& ProgramPath);
    // The one of the four preview buttons that is shown.
    QToolButton* VisiblePreviewButton() const;
    // The current page's file name from the list; empty without a page.
    QString CurrentPageFile() const;
    // Transfer through the FTP program (ftpdlg.cpp).
    void sbFtpClick();
    void SendFiles(const QString& remote);

    // Database connection and the catalogue's datasets.
    db::TDatabase* dbLink = nullptr;
    db::TQuery* qrySide = nullptr;
    db::TDataSource* dsSide = nullptr;
    db::TTable* tblSide = nullptr;
    db::TDataSource* dsTSide = nullptr;
    // Page content: a free page's text, a Quick Links page's template and its categories.
    db::TTable* tblData = nullptr;
    db::TTable* tblTmplt = nullptr;
    db::TQuery* qryC2T = nullptr;

    components::TPlacement* Placement = nullptr;
    components::TOneInstance* OneInstance1 = nullptr;

    // Tool bar and panels.
    QFrame* Panel1 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* Panel2 = nullptr;
    dbctrls::TDBNavigator* DBNavigator = nullptr;
    dbctrls::TDBNavigator* dbnTSide = nullptr;
    QToolButton* sbSearch = nullptr;
    QToolButton* sbTmplt = nullptr;
    QToolButton* sbData = nullptr;
    QToolButton* sbUrl = nullptr;
    QToolButton* sbExport = nullptr;
    QToolButton* sbPreview = nullptr;
    QToolButton* sbFtp = nullptr;
    QToolButton* sbNetscape = nullptr;
    QToolButton* sbIexplore = nullptr;
    QToolButton* sbMosaic = nullptr;
    QToolButton* sbAbout = nullptr;

    // The edit panel and the list.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    dbctrls::TDBEdit* dbeTitle = nullptr;
    dbctrls::TDBEdit* dbeMrknd = nullptr;
    dbctrls::TDBEdit* dbeFilnavn = nullptr;
    QToolButton* sbFileBox = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbTitle = nullptr;
    QRadioButton* rbCmnt = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* eFltr = nullptr;
    QCheckBox* cbEnbl = nullptr;
    dbctrls::TDBGrid* DBGrid1 = nullptr;

    vcl::TFindDialog* fndSide = nullptr;
    // Shared by the browse button and OpenOutputFile: the filter and options that the browse
    // button sets stay for both.
    vcl::TSaveDialog SaveDialog1{QStringLiteral("SaveDialog1")};

    // Main menu.
    QMenu* File1 = nullptr;
    QAction* Generate1 = nullptr;
    QAction* Preview1 = nullptr;
    QAction* Ftp1 = nullptr;
    QAction* Change1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Find1 = nullptr;
    QAction* Insertrecord1 = nullptr;
    QAction* Deleterecord1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* VNEdit1 = nullptr;
    QAction* QuickLinks1 = nullptr;
    QAction* UrlManager1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Help2 = nullptr;
    QAction* About1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateDataSets();
    void CreateCatalogue();
    // The list fields' settings, after each opening of the list.
    void SetListFields();
    void SetListWidths();
    // The id of the page table's row, as the 16-bit value the list is re-positioned by.
    int16_t CurrentPageId();
    QToolButton* SpeedButton(const char* name, const QString& hint, int left, int style);
    // The page row's field values as text.
    QStringList PageRowValues();

    // A new page row as it stood when it was started, before the user changed anything.
    QStringList m_newPageStart;
    // Where the window stood when a tool window hid it.
    std::optional<QPoint> m_placeBeforeTool;
};

// Set while the main window exists.
extern TfrmMain* frmMain;

// The main window's ShowAfterTool, when the main window exists.
void ShowMainWindowAfterTool();

} // namespace app

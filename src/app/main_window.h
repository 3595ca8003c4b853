#pragma once
// The main window: the page catalogue and the tools opened from it.
#include "app/config.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QFrame;
class QMenu;
class QToolButton;

namespace components { class TPlacement; }
namespace db {
class TDatabase;
class TDataSource;
class TQuery;
class TTable;
class TField;
} // namespace db

namespace app {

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

    void Exit1Click();
    void Help2Click();
    void About1Click();
    void dsSideDataChange(db::TField* field);

    // Database connection and the catalogue's datasets.
    db::TDatabase* dbLink = nullptr;
    db::TQuery* qrySide = nullptr;
    db::TDataSource* dsSide = nullptr;
    db::TTable* tblSide = nullptr;
    db::TDataSource* dsTSide = nullptr;

    components::TPlacement* Placement = nullptr;

    // Tool bar and panels.
    QFrame* Panel1 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* Panel2 = nullptr;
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

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateDataSets();
    QToolButton* SpeedButton(const char* name, const QString& hint, int left, int style);
};

// Set while the main window exists.
extern TfrmMain* frmMain;

} // namespace app

#pragma once
// The Url Manager: the list of URLs by category, the edit panel of the current URL with the grid
// of its categories, and the commands that keep the link tables.
#include "link_rules.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace components {
class TBCombo;
class TDBValueComboBox;
class TElasticPanel;
class TPlacement;
} // namespace components
namespace db {
class TDataSource;
class TField;
class TQuery;
class TTable;
} // namespace db
namespace dbctrls {
class TDBEdit;
class TDBGrid;
} // namespace dbctrls
namespace vcl { class TFindDialog; }

namespace links {

class TCategoryGrid;
class TfrmUrl;

// The import and export dialogs open through these once they are in the program; until then
// their commands stay disabled.
struct TUrlManagerDialogs {
    std::function<void(TfrmUrl&)> ShowImport;
    std::function<void(TfrmUrl&)> ShowExport;
};
TUrlManagerDialogs& UrlManagerDialogs();

// The address and the name in a browser's reply to "WWW_GetWindowInfo": the address in double
// quotes, a comma, and the window title in double quotes (Netscape: the name inside its square
// brackets; Internet Explorer: the whole title).
QString AddressFromWindowInfo(const QString& reply);
QString NameFromWindowInfo(const QString& reply, const QString& service);

// The configured browser program (the main window's configuration); empty without one.
QString BrowserPath();

class TfrmUrl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUrl(QWidget* parent = nullptr);
    ~TfrmUrl() override;

    // Life cycle and layout.
    void FormCreate();
    void FormShow();
    // Stores pending edits and closes the datasets; false (after the error was shown) keeps
    // the window open.
    bool FormClose();
    void FormDestroy();
    void FormResize();
    void FormKeyDown(QKeyEvent* event);

    // Rebuilds the list from the filter.
    void RefreshUrlQuery();
    // Fills the filter and the category drop-down from the category table.
    void FillCategoryLists();
    int32_t NextUrlID();
    void ReleaseUrlID();

    // Commands.
    void speedNewClick();
    void SpeedDelClick();
    void SpeedUndoRecClick();
    void SpeedDelCatClick();
    void ComboFilterChange();
    void SpeedCatClick();
    void speedImportClick();
    void Export1Click();
    void spFindClick();
    void FindDialog1Find();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Edit1Click();
    void Exit1Click();
    void Contents1Click();

    // Dataset events.
    void dsUrlDataChange(db::TField* field);
    void dsCurUrlStateChange();
    void dstblGruppeStateChange();
    void dstblGruppeDataChange(db::TField* field);
    void tblCurUrlBeforePost();
    void tblGruppeAfterInsert();
    void tblGruppeAfterPost();

    // The category grid and its drop-down.
    void DBGrid2ColExit();
    void DBGrid2Enter();
    void DBLookupCombo1Enter();
    // The drop-down goes over the grid's focused KatID cell.
    void PlaceLookupCombo();

    // Browser commands.
    void initPreviewBtn();
    void sbPreviewClick(QObject* Sender);
    void spGetUrlClick();

    // Datasets.
    db::TQuery* qryUrl = nullptr;
    db::TDataSource* dsUrl = nullptr;
    db::TTable* tblCurUrl = nullptr;
    db::TDataSource* dsCurUrl = nullptr;
    db::TTable* tblGruppe = nullptr;
    db::TDataSource* dstblGruppe = nullptr;
    db::TTable* tblKat = nullptr;
    db::TTable* tblUrl = nullptr;
    db::TQuery* delGruppe = nullptr;

    // Tool bar.
    QFrame* Panel1 = nullptr;
    QToolButton* speedNew = nullptr;
    QToolButton* SpeedDel = nullptr;
    QToolButton* SpeedDelCat = nullptr;
    QToolButton* SpeedUndoRec = nullptr;
    QToolButton* SpeedRefresh = nullptr;
    QToolButton* SpeedCat = nullptr;
    QToolButton* speedImport = nullptr;
    QToolButton* spFind = nullptr;
    QToolButton* sbPreview = nullptr;
    QToolButton* sbNetscape = nullptr;
    QToolButton* sbIexplore = nullptr;
    QToolButton* sbMosaic = nullptr;
    QToolButton* spGetUrl = nullptr;
    QLabel* Label5 = nullptr;
    components::TBCombo* ComboFilter = nullptr;

    // Edit panel.
    components::TElasticPanel* ElasticPanel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* dbLID = nullptr;
    dbctrls::TDBEdit* dbEUrl = nullptr;
    dbctrls::TDBEdit* dbEName = nullptr;
    dbctrls::TDBEdit* dbEDesc = nullptr;
    TCategoryGrid* DBGrid2 = nullptr;
    components::TDBValueComboBox* DBLookupCombo1 = nullptr;

    // The list.
    components::TElasticPanel* ElasticPanel1 = nullptr;
    dbctrls::TDBGrid* DBGrid1 = nullptr;

    vcl::TFindDialog* FindDialog1 = nullptr;
    components::TPlacement* Placement = nullptr;

    // Menus.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Categories1 = nullptr;
    QAction* Import1 = nullptr;
    QAction* Export1 = nullptr;
    QAction* OpenwithNetscape1 = nullptr;
    QAction* Getfrombrowser1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* NewRecord1 = nullptr;
    QAction* UndoRecord1 = nullptr;
    QAction* Find1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* DelCat = nullptr;
    QAction* Deleterecord1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Contents1 = nullptr;

    // Set when the category drop-down is entered; cleared when the Tab that left it has been
    // passed on to the grid.
    bool FComboEntered = false;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateDataSets();
    void CreateEditPanel();
    void SetListFields();
    // The filter's key at its selected index; whether it names a category ("All" does not).
    QString FilterKey() const;
    bool Filtered() const;
    // Opens the datasets again after the import dialog, at the list position given.
    void ReopenDataSets(int position);
    // Ends a pending edit of the membership row, then of the URL row.
    void SettleRows();
    // After the duplicate rule refused a new URL: a fresh one holding what was typed.
    void StartFreshUrl(const QString& url, const QString& name);
    QToolButton* SpeedButton(const char* name, const QString& hint, int left, int icon);

    std::unique_ptr<TUrlRules> m_rules;
};

// Set while the Url Manager exists.
extern TfrmUrl* frmUrl;

} // namespace links

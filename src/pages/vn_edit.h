#pragma once
// VN Edit: the editor of a free page's text (its row of DATA.DB), with the snippet menus and
// buttons, the pickers, the e-mail link, loading a text file, and generating the page. Works on
// the main window frmMain, which must exist.
#include <QDialog>

class QAction;
class QToolBar;
class QMenu;
class QMenuBar;
class QToolButton;

namespace components {
class TPlacement;
}
namespace db {
class TDataSource;
class TQuery;
class TTable;
} // namespace db
namespace dbctrls {
class TDBMemo;
}

namespace pages {

class TfrmKatListe;
class TfrmUrlListe;

class TfrmData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmData(QWidget* parent = nullptr);
    ~TfrmData() override;

    // The text row and its memo.
    db::TTable* tblData = nullptr;
    db::TDataSource* dsData = nullptr;
    dbctrls::TDBMemo* MemoData = nullptr;
    // The snippet tables (snippets.cpp).
    db::TTable* tblHtml = nullptr;
    db::TTable* tblHtmlCat = nullptr;
    db::TQuery* qryHtml = nullptr;
    QMenu* pupHtml = nullptr;
    components::TPlacement* Placement = nullptr;

    bool FUrlListeCreated = false;
    bool FKatListeCreated = false;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* Fil1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Generer1 = nullptr;
    QAction* Preview1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Close1 = nullptr;
    QMenu* Rediger1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QMenu* Vis1 = nullptr;
    QAction* Urlliste1 = nullptr;
    QAction* KategoriListe1 = nullptr;
    QMenu* Html1 = nullptr;
    QAction* NewHtml1 = nullptr;
    QAction* Insertemail1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* Enter = nullptr;
    QAction* SaveonGenerate1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Contents1 = nullptr;

    QToolBar* Panel1 = nullptr;
    // Snippet buttons by category number (1 to 9, 12 to 14); the others stay null.
    QToolButton* sbHtml[15] = {};
    QToolButton* sbNewHtml = nullptr;
    QToolButton* sbEmail = nullptr;
    QToolButton* btnKat = nullptr;
    QToolButton* btnUrlListe = nullptr;
    QToolButton* btnGenerer = nullptr;
    QToolButton* sbPreview = nullptr;
    QToolButton* sbNetscape = nullptr;
    QToolButton* sbIexplore = nullptr;
    QToolButton* sbMosaic = nullptr;

    void FormCreate();
    void FormShow();
    static QString placementIniFile();
    // false: the window stays open (saving failed).
    bool FormClose();
    void initPreviewBtn();

    // The text row is edited or inserted and not yet saved.
    bool Editing() const;
    // Inserts "<<" + a + b + ">>" + CR LF at the caret, the whole at most 255 characters.
    void InsertMacro(const QString& a, const QString& b);

    void sbEmailClick();
    void Open1Click();
    void Save1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAll1Click();
    void Fil1Click();
    void Rediger1Click();
    void Close1Click();
    void btnUrlListeClick();
    void btnKatClick();
    void EnterClick();
    void SaveonGenerate1Click();
    void Contents1Click();
    void btnGenererClick(QObject* sender);
    // Shows the page's file in the browser, first offering to save and generate a pending edit.
    void sbPreviewClick(QObject* sender);
    void tblDataBeforePost();
    void tblDataBeforeClose();

    // Snippets (snippets.cpp).
    void HtmlInit();
    void HtmlAdd(QMenu* item, int katId);
    void ItemAdd(QMenu* parent, const QString& name, int id);
    void mInsertHtml(QObject* sender);
    void FindHtml(int k);
    void sbHtmlClick(QObject* sender);
    void sbNewHtmlClick();

    TfrmKatListe* KatListe() const { return m_katListe; }
    TfrmUrlListe* UrlListe() const { return m_urlListe; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    void createToolBar();
    // Starts a new text row for the page, holding the page skeleton.
    void newTextRow();
    void generate(QObject* sender);

    int m_pageId = 0;
    QString m_title;
    bool m_closed = false;
    bool m_showing = false;
    TfrmKatListe* m_katListe = nullptr;
    TfrmUrlListe* m_urlListe = nullptr;
};

// Set while VN Edit exists.
extern TfrmData* frmData;

// Opens VN Edit modally on the main window's current page.
void ShowVnEdit();

} // namespace pages

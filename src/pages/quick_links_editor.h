#pragma once
// The Quick Links editor: lays out the main window's current page as a Quick Links page (its
// template row and chosen categories) and on OK makes it one. Works on the main window frmMain,
// which must exist.
#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

namespace components {
class TBCombo;
class TSortedListBox;
class TSpinEdit;
} // namespace components
namespace dbctrls {
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
} // namespace dbctrls
namespace db {
class TDataSource;
class TQuery;
class TTable;
} // namespace db

namespace pages {

// The snippet category of the separators, and the separator of a new template.
inline constexpr int SeparatorCategory = 12;
inline constexpr int DefaultSeparator = 53;

class TfrmTemplate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget* parent = nullptr);
    ~TfrmTemplate() override;

    dbctrls::TDBEdit* dbeHead = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    components::TSpinEdit* seTmplt = nullptr;
    dbctrls::TDBCheckBox* dbcbTmplt = nullptr;
    dbctrls::TDBRadioGroup* dbrgHead = nullptr;
    dbctrls::TDBCheckBox* dbcbItems = nullptr;
    dbctrls::TDBRadioGroup* dbrgLst = nullptr;
    components::TBCombo* cbHtml = nullptr;
    QPushButton* btnNySkl = nullptr;
    components::TSortedListBox* SrcList = nullptr;
    components::TSortedListBox* DstList = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QPushButton* ExAllBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    db::TDataSource* dsTmplt = nullptr;
    db::TTable* tblCat = nullptr;
    db::TTable* tblC2T = nullptr;
    db::TQuery* qryHtml = nullptr;

    void FormCreate();
    void FormClose();
    void FillcbHtml();
    void addCat();

    int GetFirstSelection(components::TSortedListBox* list);
    void MoveSelected(components::TSortedListBox* list, components::TSortedListBox* target);
    void SetItem(components::TSortedListBox* list, int index);
    void SetButtons();

    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void cbHtmlChange();
    void seTmpltChange();
    void dbcbItemsClick();
    void btnNySklClick();
    void OKBtnClick();

    int PageId() const { return m_pageId; }
    // Selects the first entry of cbHtml shown as name; none when no entry is.
    void SelectSeparator(const QString& name);

protected:
    void done(int result) override;

private:
    void moveAll(components::TSortedListBox* list, components::TSortedListBox* target);

    int m_pageId = 0;
    bool m_closed = false;
};

// Set while the Quick Links editor exists.
extern TfrmTemplate* frmTemplate;

// Opens the editor modally on the main window's current page.
void ShowQuickLinks();

} // namespace pages

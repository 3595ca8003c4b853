#pragma once
// The category editor: adds, renames and deletes the categories of KATEGORI.DB, in name order.
// A category that a URL belongs to cannot be deleted.
#include <QDialog>

class QFrame;
class QToolButton;

namespace db {
class TDataSource;
class TTable;
} // namespace db
namespace dbctrls {
class TDBGrid;
class TDBNavigator;
} // namespace dbctrls

namespace links {

class TdlgKategori : public QDialog {
    Q_OBJECT
public:
    explicit TdlgKategori(QWidget* parent = nullptr);
    ~TdlgKategori() override;

    void FormCreate();
    // Ends a pending edit of the category row and closes the table; a row that cannot be stored
    // keeps the dialog open (the error has been shown).
    void FormClose();
    void SpeedButton1Click();
    void tblKatBeforeDelete();

    db::TTable* tblKat = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    QFrame* Panel1 = nullptr;
    dbctrls::TDBNavigator* DBNavigator = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QFrame* Panel2 = nullptr;
    dbctrls::TDBGrid* DBGrid1 = nullptr;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
};

// Set while the category editor exists.
extern TdlgKategori* dlgKategori;

} // namespace links

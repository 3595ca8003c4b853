#pragma once
// The Add new Html dialog of VN Edit: adds a snippet to a category (never category 2). Works
// on VN Edit frmData, which must exist.
#include <QDialog>

class QPushButton;

namespace components {
class TBCombo;
}
namespace db {
class TDataSource;
class TQuery;
} // namespace db
namespace dbctrls {
class TDBEdit;
}

namespace pages {

class TfrmNewHtml : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewHtml(QWidget* parent = nullptr);
    ~TfrmNewHtml() override;

    dbctrls::TDBEdit* EditName = nullptr;
    dbctrls::TDBEdit* EditHtml = nullptr;
    components::TBCombo* cbHtmlCat = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCncl = nullptr;
    db::TDataSource* dsNewHtml = nullptr;
    db::TQuery* qryHtmlCat = nullptr;

    void FormCreate();
    void btnOKClick();
    void btnCnclClick();

protected:
    void done(int result) override;
};

// Set while the dialog exists.
extern TfrmNewHtml* frmNewHtml;

} // namespace pages

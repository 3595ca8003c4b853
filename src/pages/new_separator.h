#pragma once
// The New separator dialog of the Quick Links editor: adds a separator snippet (category 12)
// and makes it the template's separator. Works on the editor frmTemplate, which must exist.
#include <QDialog>

class QPushButton;

namespace db {
class TDataSource;
}
namespace dbctrls {
class TDBEdit;
}

namespace pages {

class TfrmAddSkille : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddSkille(QWidget* parent = nullptr);
    ~TfrmAddSkille() override;

    dbctrls::TDBEdit* EditName = nullptr;
    dbctrls::TDBEdit* EditHtml = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCncl = nullptr;
    db::TDataSource* dsHtml = nullptr;

    void FormCreate();
    void btnOkClick();
    void btnCnclClick();

protected:
    void done(int result) override;
};

// Set while the dialog exists.
extern TfrmAddSkille* frmAddSkille;

} // namespace pages

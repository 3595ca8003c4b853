#pragma once
// The Add new Html dialog of VN Edit: adds a snippet to a category (never category 2). Works
// on VN Edit frmData, which must exist.
#include "snippet_form.h"

namespace components {
class TBCombo;
}
namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace pages {

class TfrmNewHtml : public TSnippetDialog {
    Q_OBJECT
public:
    explicit TfrmNewHtml(QWidget* parent = nullptr);
    ~TfrmNewHtml() override;

    components::TBCombo* cbHtmlCat = nullptr;
    QPushButton* btnOK = nullptr;
    db::TDataSource* dsNewHtml = nullptr;
    db::TQuery* qryHtmlCat = nullptr;

    void FormCreate() override;
    void btnOKClick();
    void OkClick() override { btnOKClick(); }
    void btnCnclClick() override;

protected:
    void done(int result) override;
};

// Set while the dialog exists.
extern TfrmNewHtml* frmNewHtml;

} // namespace pages

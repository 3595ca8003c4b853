#pragma once
// The New separator dialog of the Quick Links editor: adds a separator snippet (category 12)
// and makes it the template's separator. Works on the editor frmTemplate, which must exist.
#include "snippet_form.h"

namespace pages {

class TfrmAddSkille : public TSnippetDialog {
    Q_OBJECT
public:
    explicit TfrmAddSkille(QWidget* parent = nullptr);
    ~TfrmAddSkille() override;

    QPushButton* btnOk = nullptr;
    db::TDataSource* dsHtml = nullptr;

    void FormCreate() override;
    void btnOkClick();
    void OkClick() override { btnOkClick(); }
    void btnCnclClick() override;

protected:
    void done(int result) override;
};

// Set while the dialog exists.
extern TfrmAddSkille* frmAddSkille;

} // namespace pages

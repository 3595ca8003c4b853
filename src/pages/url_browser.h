#pragma once
// The Url Browser: a modeless picker of VN Edit listing the links by name, filtered by
// category and searchable; Select inserts the link's URL macro into VN Edit's text.
#include "picker_frame.h"

class QToolButton;

namespace components {
class TBCombo;
}
namespace db {
class TDataSource;
class TQuery;
class TTable;
} // namespace db
namespace vcl {
class TFindDialog;
}

namespace pages {

class TfrmUrlListe : public TPickerForm {
    Q_OBJECT
public:
    explicit TfrmUrlListe(QWidget* parent = nullptr);
    ~TfrmUrlListe() override;

    db::TQuery* qryUrl = nullptr;
    db::TDataSource* dsUrl = nullptr;
    components::TBCombo* ComboFilter = nullptr;
    db::TTable* tblKat = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    vcl::TFindDialog* FindDialog1 = nullptr;

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void FillFilter();
    void BuildUrlQuery();
    void ComboFilterChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FindDialog1Find();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Set while the Url Browser exists.
extern TfrmUrlListe* frmUrlListe;

} // namespace pages

#pragma once
// The Category Browser: a modeless picker of VN Edit listing the link categories by name;
// Select inserts the category's macro into VN Edit's text.
#include "picker_frame.h"

class QToolButton;

namespace db {
class TDataSource;
class TTable;
} // namespace db

namespace pages {

class TfrmKatListe : public TPickerForm {
    Q_OBJECT
public:
    explicit TfrmKatListe(QWidget* parent = nullptr);
    ~TfrmKatListe() override;

    db::TTable* tblKat = nullptr;
    db::TDataSource* dsKat = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;

    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void FormClose() override;
};

// Set while the Category Browser exists.
extern TfrmKatListe* frmKatListe;

} // namespace pages

/*
 * Feeds a category table through a data source into the picker's grid and turns the current row
 * into a macro. The table opens in FormShow and closes in FormClose, so a row can be picked only
 * between the two. The Select button and a double click in the grid share one handler.
 */
#include "category_browser.h"

#include "picker_frame.h"

#include "db/datasource.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "vcl/guard.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace pages {

TfrmKatListe* frmKatListe = nullptr;

TfrmKatListe::TfrmKatListe(QWidget* parent) : TPickerForm(parent, "frmKatListe", QStringLiteral("Category Browser"), 327, 273)
{
    frmKatListe = this;
    tblKat = CategoryTable();
    // Set before FormShow opens the table, since the labels and widths are applied from this
    // handler, through fields looked up by name.
    tblKat->AfterOpen = [this](db::TDataSet&) {
        db::TField* id = tblKat->FieldByName(QStringLiteral("KatID"));
        id->SetDisplayLabel(QStringLiteral("ID"));
        id->SetDisplayWidth(5);
        db::TField* name = tblKat->FieldByName(QStringLiteral("Kategori"));
        name->SetDisplayLabel(QStringLiteral("Categories"));
        name->SetDisplayWidth(40);
    };
    dsKat = new db::TDataSource(this);
    dsKat->setObjectName(QStringLiteral("dsKat"));
    dsKat->SetDataSet(tblKat);
    SetSource(dsKat);
    SpeedButton1 = AddButton("SpeedButton1", QStringLiteral("Select"), QStringLiteral("Select category"));
    SpeedButton2 = AddButton("SpeedButton2", QStringLiteral("Close"), QStringLiteral("Close"));
    Bar->addStretch();
    vcl::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    vcl::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton1Click(); });
    vcl::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

TfrmKatListe::~TfrmKatListe()
{
    // A later instance may have taken over the pointer, so it is cleared only while it still names
    // this one.
    if (frmKatListe == this)
        frmKatListe = nullptr;
}

void TfrmKatListe::FormShow()
{
    tblKat->Open();
    RestorePlacement();
}

void TfrmKatListe::SpeedButton1Click()
{
    // An empty list has nothing to insert.
    if (!tblKat->Active() || tblKat->IsEmpty())
        return;
    // For KatID 7 and Kategori "News" the arguments are "CatID=7, h2, ul, " and "News".
    InsertPickedMacro(QStringLiteral("CatID=") + tblKat->FieldByName(QStringLiteral("KatID"))->AsString() +
                          QStringLiteral(", h2, ul, "),
                      tblKat->FieldByName(QStringLiteral("Kategori"))->AsString());
}

void TfrmKatListe::SpeedButton2Click() { close(); }

void TfrmKatListe::FormClose()
{
    // From here on the Active test in SpeedButton1Click makes a pick do nothing.
    tblKat->Close();
}

} // namespace pages

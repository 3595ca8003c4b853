/*
 * Lists links in a grid and hands the chosen one on as the two parts of a URL macro. The
 * constructor builds the query, the category filter and the find dialog, and FormCreate then fills
 * the filter and runs the first query. Each filter change rebuilds the SQL through BuildUrlQuery.
 * FormClose closes the datasets and FormShow opens them again, so the window can be hidden and
 * shown repeatedly with the last filter still in force.
 */
#include "url_browser.h"

#include "picker_frame.h"

#include "components/bcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "vcl/find_dialog.h"
#include "vcl/guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace pages {

TfrmUrlListe* frmUrlListe = nullptr;

TfrmUrlListe::TfrmUrlListe(QWidget* parent) : TPickerForm(parent, "frmUrlListe", QStringLiteral("Url Browser"), 394, 346)
{
    frmUrlListe = this;
    qryUrl = new db::TQuery(this);
    qryUrl->setObjectName(QStringLiteral("qryUrl"));
    qryUrl->DatabaseName = QStringLiteral("Link");
    // BuildUrlQuery reopens the query at each filter change, so the column settings are applied
    // after every open and not just once.
    qryUrl->AfterOpen = [this](db::TDataSet&) {
        qryUrl->FieldByName(QStringLiteral("ID"))->SetDisplayWidth(6);
        db::TField* name = qryUrl->FieldByName(QStringLiteral("Navn"));
        name->SetDisplayLabel(QStringLiteral("Name"));
        name->SetDisplayWidth(50);
        // KatID is selected along with the link but is no column for the user. FindField gives
        // null for a missing field, hence the test.
        if (db::TField* kat = qryUrl->FindField(QStringLiteral("KatID")))
            kat->SetVisible(false);
    };
    dsUrl = new db::TDataSource(this);
    dsUrl->setObjectName(QStringLiteral("dsUrl"));
    dsUrl->SetDataSet(qryUrl);
    tblKat = CategoryTable();

    SetSource(dsUrl);
    // Below where the Category Browser first opens, so the two do not cover each other.
    FirstOffset = QPoint(8, 300);
    SpeedButton2 = AddButton("SpeedButton2", QStringLiteral("Select"), QStringLiteral("Select url"));
    SpeedButton1 = AddButton("SpeedButton1", QStringLiteral("Find"), QStringLiteral("Find"));
    SpeedButton3 = AddButton("SpeedButton3", QStringLiteral("Close"), QStringLiteral("Close"));
    ComboFilter = new components::TBCombo(this);
    ComboFilter->setObjectName(QStringLiteral("ComboFilter"));
    ComboFilter->setMinimumWidth(120);
    auto* label = new QLabel(QStringLiteral("Filter:"), this);
    label->setBuddy(ComboFilter);
    Bar->addSpacing(6);
    Bar->addWidget(label);
    Bar->addWidget(ComboFilter, 1);

    // The buttons carry hints, but this window does not show them.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        b->installEventFilter(this);

    FindDialog1 = new vcl::TFindDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    // The search ignores case and matches parts of names, so the options for case and whole words
    // are hidden.
    FindDialog1->SetOptions(vcl::frDown | vcl::frHideMatchCase | vcl::frHideWholeWord);
    FindDialog1->OnFind = [this] { vcl::Guard([this] { FindDialog1Find(); }); };

    vcl::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    vcl::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });
    vcl::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    vcl::Connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    vcl::Connect(ComboFilter, &components::TBCombo::Change, this, [this] { ComboFilterChange(); });
    // Has to come last: it fills ComboFilter from tblKat and opens qryUrl, which feeds the grid.
    FormCreate();
}

TfrmUrlListe::~TfrmUrlListe()
{
    // Cleared only if it still points here, so that a newer window's pointer survives.
    if (frmUrlListe == this)
        frmUrlListe = nullptr;
}

bool TfrmUrlListe::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the event keeps the hint from appearing; everything else goes on to the base
    // class.
    if (event->type() == QEvent::ToolTip)
        return true;
    return TPickerForm::eventFilter(watched, event);
}

void TfrmUrlListe::FormCreate()
{
    FillFilter();
    ComboFilter->SetItemIndex(0);
    BuildUrlQuery();
}

void TfrmUrlListe::FillFilter()
{
    tblKat->Open();
    ComboFilter->SetSourceDataSet(tblKat, 0, 1);
    ComboFilter->FillFromDataSet();
    // Inserted at the top after the fill, so that SetItemIndex(0) in FormCreate selects "All".
    ComboFilter->InsertValueItem(0, QStringLiteral("0"), QStringLiteral("All"));
    // Open only for the fill; FormShow opens it again for as long as the window is shown.
    tblKat->Close();
}

// The join gives one row for each matching pair of link and GRUPPE record. With category 7 chosen,
// the statement ends in WHERE (D1.ID = D.ID) AND (D1.KatID = 7) ORDER BY D.Navn; with "All" the
// middle condition is left out.
void TfrmUrlListe::BuildUrlQuery()
{
    qryUrl->Close();
    QStringList sql{QStringLiteral("SELECT D.ID, D.Navn, D1.KatID"), QStringLiteral("FROM \"URL.DB\" D, \"GRUPPE.DB\" D1"),
                    QStringLiteral("WHERE (D1.ID = D.ID)")};
    // The filter is decided by the text shown, so a category named "All" lists every link.
    const QString shown = ComboFilter->currentText();
    if (shown != QLatin1String("All") && !shown.isEmpty())
        // The key is a category id from the table; written as a number it cannot change the statement.
        sql << QStringLiteral(" AND (D1.KatID = %1)").arg(ComboFilter->SelectedValue().toLongLong());
    sql << QStringLiteral("ORDER BY D.Navn");
    qryUrl->SQL = sql;
    qryUrl->Open();
}

void TfrmUrlListe::ComboFilterChange() { BuildUrlQuery(); }

void TfrmUrlListe::FormShow()
{
    // The SQL set by the last BuildUrlQuery is still in place, so the list comes back with the
    // same filter.
    qryUrl->Open();
    tblKat->Open();
    RestorePlacement();
}

void TfrmUrlListe::FormClose()
{
    // The find dialog is a window of its own and would otherwise stay on screen without a list to
    // search.
    FindDialog1->hide();
    qryUrl->Close();
    tblKat->Close();
}

void TfrmUrlListe::SpeedButton2Click()
{
    // An empty list has nothing to insert.
    if (!qryUrl->Active() || qryUrl->IsEmpty())
        return;
    // For link 12 named Home the two parts are "UrlID=12" and ", Home".
    InsertPickedMacro(QStringLiteral("UrlID=") + qryUrl->FieldByName(QStringLiteral("ID"))->AsString(),
                      QStringLiteral(", ") + qryUrl->FieldByName(QStringLiteral("Navn"))->AsString());
}

void TfrmUrlListe::SpeedButton1Click() { FindDialog1->Execute(); }

void TfrmUrlListe::SpeedButton3Click() { close(); }

// Steps once before comparing, so that repeating the search moves on from the current match. It
// does not wrap round: without a match the cursor ends on the last record, or on the first when
// searching upwards. An empty search text matches the next record.
void TfrmUrlListe::FindDialog1Find()
{
    if (!qryUrl->Active())
        return;
    const QString text = FindDialog1->FindText().toLower();
    const bool down = FindDialog1->Options().testFlag(vcl::frDown);
    // The field object reads the current record, so it needs fetching only once for the whole
    // walk.
    db::TField* name = qryUrl->FieldByName(QStringLiteral("Navn"));
    // Detaches the grid during the walk, so it does not follow every step. It must be enabled
    // again on both ways out, or the grid would stay dead.
    dsUrl->SetEnabled(false);
    try {
        if (down) {
            qryUrl->Next();
            while (!qryUrl->Eof() && !name->AsString().toLower().contains(text))
                qryUrl->Next();
        } else {
            qryUrl->Prior();
            while (!qryUrl->Bof() && !name->AsString().toLower().contains(text))
                qryUrl->Prior();
        }
    } catch (...) {
        dsUrl->SetEnabled(true);
        throw;
    }
    dsUrl->SetEnabled(true);
}

} // namespace pages

/*
 * Adds one snippet row to VN Edit's tblHtml, in a category picked from a list read out of HtmlKat.
 * FormCreate fills the list and starts an unsaved row in the shared table; btnOKClick gives the
 * row its category and type and posts it, while btnCnclClick and done drop it. The unsaved row
 * thus spans the dialog's life, and frmData must be set before FormCreate runs.
 */
#include "new_html.h"

#include "snippet_form.h"
#include "vn_edit.h"

#include "components/bcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"

#include <QPushButton>

namespace pages {

TfrmNewHtml* frmNewHtml = nullptr;

namespace {

// The snippet category that Add new Html never offers.
constexpr int HiddenCategory = 2;

db::TTable& snippets()
{
    if (!frmData)
        throw vcl::Exception(QStringLiteral("VN Edit is not open"));
    return *frmData->tblHtml;
}

} // namespace

TfrmNewHtml::TfrmNewHtml(QWidget* parent)
    : TSnippetDialog(parent, "frmNewHtml", QStringLiteral("Add new Html"), "btnOK")
{
    frmNewHtml = this;
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    dsNewHtml = Source;
    dsNewHtml->setObjectName(QStringLiteral("dsNewHtml"));
    qryHtmlCat = new db::TQuery(this);
    qryHtmlCat->setObjectName(QStringLiteral("qryHtmlCat"));
    qryHtmlCat->DatabaseName = QStringLiteral("Link");
    qryHtmlCat->SQL = QStringList{QStringLiteral("Select * from HtmlKat order by Kategori")};
    cbHtmlCat = new components::TBCombo(this);
    cbHtmlCat->setObjectName(QStringLiteral("cbHtmlCat"));
    AddRow(QStringLiteral("Category"), cbHtmlCat);
    btnOK = Ok;
    Start();
}

TfrmNewHtml::~TfrmNewHtml()
{
    // Cleared only by the instance it points to, so that a dialog created later keeps its own
    // pointer.
    if (frmNewHtml == this)
        frmNewHtml = nullptr;
}

void TfrmNewHtml::FormCreate()
{
    qryHtmlCat->Open();
    for (qryHtmlCat->First(); !qryHtmlCat->Eof(); qryHtmlCat->Next()) {
        // The id is stored as the item's value in text form; btnOKClick reads it back with toInt.
        const int katId = qryHtmlCat->FieldByName(QStringLiteral("KatID"))->AsInteger();
        if (katId != HiddenCategory)
            cbHtmlCat->AddValueItem(QString::number(katId), qryHtmlCat->FieldByName(QStringLiteral("Kategori"))->AsString());
    }
    cbHtmlCat->SetItemIndex(0);
    qryHtmlCat->Close();
    db::TTable& table = snippets();
    dsNewHtml->SetDataSet(&table);
    table.Append();
}

void TfrmNewHtml::btnOKClick()
{
    db::TTable& table = snippets();
    const QString key = cbHtmlCat->SelectedValue();
    if (key.isEmpty())
        throw vcl::Exception(QStringLiteral("Choose a category for the new Html"));
    // Category and type are set only now, just before Post, because the choice can change until OK
    // is pressed.
    table.FieldByName(QStringLiteral("KatID"))->SetAsInteger(key.toInt());
    table.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
    // A refused row (an empty name or text) keeps the dialog open for correction.
    table.Post();
    // Post has ended the dsInsert state, so done finds no row to cancel.
    accept();
}

void TfrmNewHtml::btnCnclClick()
{
    snippets().Cancel();
    reject();
}

void TfrmNewHtml::done(int result)
{
    // However the dialog closes, no unsaved row stays behind in VN Edit's table.
    if (frmData && frmData->tblHtml->State() == db::dsInsert)
        vcl::Guard([] { frmData->tblHtml->Cancel(); });
    QDialog::done(result);
}

} // namespace pages

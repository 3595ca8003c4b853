/*
 * Creates a separator snippet through the Quick Links editor's own qryHtml and makes it the
 * separator of the current template. FormCreate opens the query and appends a row; btnOkClick
 * posts it, stores its ID in tblTmplt and refreshes the editor's list. An active qryHtml marks a
 * row still in progress, which btnCnclClick and done then cancel and close.
 */
#include "new_separator.h"

#include "quick_links_editor.h"
#include "snippet_form.h"

#include "app/main_window.h"
#include "components/bcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"

#include <QPushButton>

namespace pages {

TfrmAddSkille* frmAddSkille = nullptr;

namespace {

TfrmTemplate& editor()
{
    if (!frmTemplate)
        throw vcl::Exception(QStringLiteral("The Quick Links editor is not open"));
    return *frmTemplate;
}

} // namespace

TfrmAddSkille::TfrmAddSkille(QWidget* parent)
    : TSnippetDialog(parent, "frmAddSkille", QStringLiteral("New separator"), "btnOk")
{
    frmAddSkille = this;
    dsHtml = Source;
    dsHtml->setObjectName(QStringLiteral("dsHtml"));
    btnOk = Ok;
    Start();
}

TfrmAddSkille::~TfrmAddSkille()
{
    if (frmAddSkille == this)
        frmAddSkille = nullptr;
}

void TfrmAddSkille::FormCreate()
{
    db::TQuery* qryHtml = editor().qryHtml;
    dsHtml->SetDataSet(qryHtml);
    qryHtml->Open();
    qryHtml->Append();
    // Category and type are fixed for a separator, so they are set as soon as the row exists.
    qryHtml->FieldByName(QStringLiteral("KatID"))->SetAsInteger(SeparatorCategory);
    qryHtml->FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
}

void TfrmAddSkille::btnOkClick()
{
    TfrmTemplate& form = editor();
    db::TQuery* qryHtml = form.qryHtml;
    // A refused row (an empty name or text) keeps the dialog open for correction.
    qryHtml->Post();
    // ID and Name must be read before Close, which takes away the current row.
    const int id = qryHtml->FieldByName(QStringLiteral("ID"))->AsInteger();
    const QString name = qryHtml->FieldByName(QStringLiteral("Name"))->AsString();
    qryHtml->Close();
    app::frmMain->tblTmplt->FieldByName(QStringLiteral("Skille"))->SetAsInteger(id);
    // The list is refilled first, so that it can hold the new name when SelectSeparator looks for
    // it.
    form.FillcbHtml();
    form.SelectSeparator(name);
    accept();
}

void TfrmAddSkille::btnCnclClick()
{
    db::TQuery* qryHtml = editor().qryHtml;
    // The query may already be closed, and then there is no row to cancel.
    if (qryHtml->Active()) {
        qryHtml->Cancel();
        qryHtml->Close();
    }
    reject();
}

void TfrmAddSkille::done(int result)
{
    // Closed any other way (the system menu, Esc): the new row is dropped all the same.
    if (frmTemplate && frmTemplate->qryHtml->Active())
        vcl::Guard([] {
            frmTemplate->qryHtml->Cancel();
            frmTemplate->qryHtml->Close();
        });
    QDialog::done(result);
}

} // namespace pages

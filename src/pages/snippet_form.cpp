#include "snippet_form.h"

#include "dbctrls/dbedit.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {

TSnippetForm::TSnippetForm(QDialog* dialog, db::TDataSource* source, const char* extraLabel, QWidget* extra)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | (dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* fields = new QFormLayout;
    EditName = new dbctrls::TDBEdit(dialog);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->SetDataSource(source);
    EditName->SetDataField(QStringLiteral("Name"));
    EditHtml = new dbctrls::TDBEdit(dialog);
    EditHtml->setObjectName(QStringLiteral("EditHtml"));
    EditHtml->SetDataSource(source);
    EditHtml->SetDataField(QStringLiteral("Html"));
    EditHtml->setMinimumWidth(320);
    fields->addRow(QStringLiteral("Name"), EditName);
    fields->addRow(QStringLiteral("Html"), EditHtml);
    if (extra)
        fields->addRow(QString::fromLatin1(extraLabel), extra);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    Ok = new QPushButton(QStringLiteral("OK"), dialog);
    Ok->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    Cancel->setObjectName(QStringLiteral("btnCncl"));
    Cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace pages

#pragma once
// The layout the two snippet dialogs share: "Name" and "Html" edits on one data source, an
// optional row between them and the buttons, then OK and Cancel.
class QDialog;
class QPushButton;
class QWidget;

namespace db {
class TDataSource;
}
namespace dbctrls {
class TDBEdit;
}

namespace pages {

struct TSnippetForm {
    // Lays the controls out on dialog; extraLabel and extra (both or neither) form a third row.
    TSnippetForm(QDialog* dialog, db::TDataSource* source, const char* extraLabel = nullptr, QWidget* extra = nullptr);

    dbctrls::TDBEdit* EditName;
    dbctrls::TDBEdit* EditHtml;
    QPushButton* Ok;
    QPushButton* Cancel;
};

} // namespace pages

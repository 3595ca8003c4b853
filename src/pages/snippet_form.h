#pragma once
// What the two snippet dialogs share: "Name" and "Html" edits on one data source, optional
// rows under them, OK and Cancel; a new row in the opener's dataset from creation on, which
// never stays behind when the dialog cannot open.
#include <QDialog>

class QFormLayout;
class QPushButton;

namespace db {
class TDataSource;
}
namespace dbctrls {
class TDBEdit;
}

namespace pages {

class TSnippetDialog : public QDialog {
    Q_OBJECT
public:
    dbctrls::TDBEdit* EditName = nullptr;
    dbctrls::TDBEdit* EditHtml = nullptr;
    QPushButton* btnCncl = nullptr;

    // Appends the new row; OK stores it, Cancel drops it.
    virtual void FormCreate() = 0;
    virtual void OkClick() = 0;
    virtual void btnCnclClick() = 0;

protected:
    TSnippetDialog(QWidget* parent, const char* name, const QString& caption, const char* okName);
    // A row under the two edits.
    void AddRow(const QString& label, QWidget* field);
    // Wires the buttons and runs FormCreate; the end of the dialog's constructor.
    void Start();
    // Opens centred on the screen.
    void showEvent(QShowEvent* event) override;

    db::TDataSource* Source = nullptr;
    QPushButton* Ok = nullptr;

private:
    QFormLayout* m_fields = nullptr;
};

} // namespace pages

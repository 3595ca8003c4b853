#pragma once
// The import dialog: URLs from a delimited text file, categories from a file of names, and
// deleting all URLs. The opener shows it modally; closing it frees it.
#include "vcl/dialogs.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace links {

class TRadioGroup;

class TfrmImport : public QDialog {
public:
    explicit TfrmImport(QWidget* parent = nullptr);
    ~TfrmImport() override;

    QTabWidget* tnImport = nullptr;
    QCheckBox* CheckBox1 = nullptr; // Url
    QCheckBox* CheckBox2 = nullptr; // Name
    QCheckBox* CheckBox3 = nullptr; // Description
    QCheckBox* CheckBox4 = nullptr; // Category
    QCheckBox* CheckBox5 = nullptr; // Status
    TRadioGroup* rgDelim = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* ImpCat = nullptr;
    QPushButton* btnDel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    vcl::TOpenDialog OpenDialog{QStringLiteral("OpenDialog")};
    // The field separator of the running URL import.
    QChar FSeparator = u'\t';

    // The Import button: a URL import of a file chosen in OpenDialog.
    void Button2Click();
    // The chosen-field list of the ticked boxes, in the fixed order.
    QStringList ChosenFields() const;
    // Imports the URL file with the chosen fields and FSeparator, and shows the summary.
    void ImportUrls(const QString& path, const QStringList& fields);
    // The Categories button.
    void ImpCatClick();
    // The Delete Urls button.
    void Button1Click();

    // Creates the dialog, shows it modally and frees it when it closes.
    static void Execute(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace links

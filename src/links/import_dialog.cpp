#include "import_dialog.h"

#include "radio_group.h"
#include "url_import.h"

#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/position.h"
#include "vcl/window_keys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace links {

namespace {

// The text of the memo on the delete page, one entry for each line. The constructor also measures
// entry 5 to set the memo's width, so adding or removing a line before it changes which text is
// measured.
const QStringList Warning = {
    QStringLiteral("Warning!"),
    QStringLiteral("Deleting  all urls may cause the html-pages "),
    QStringLiteral("you have made with VN Edit to get the "),
    QStringLiteral("wrong urls from the database when  you "),
    QStringLiteral("have added urls again."),
    QStringLiteral("This is because VN Edit use the ID field to "),
    QStringLiteral("recognise a url."),
    QString(),
    QStringLiteral("Check the pages for single url-codes and "),
    QStringLiteral("use the Url Browser to get the new "),
    QStringLiteral("correct ID."),
};

// The name is taken as Latin-1, so it must stay plain ASCII to come out as written. The parent
// owns the button and deletes it.
QPushButton* MakeButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QCheckBox* MakeBox(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfrmImport::TfrmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    tnImport = new QTabWidget(this);
    tnImport->setObjectName(QStringLiteral("tnImport"));
    layout->addWidget(tnImport);

    // Page "Urls".
    auto* urls = new QWidget;
    urls->setObjectName(QStringLiteral("Urls"));
    auto* urlsLayout = new QHBoxLayout(urls);
    auto* fields = new QGroupBox(QStringLiteral("Url Fields"), urls);
    fields->setObjectName(QStringLiteral("GroupBox1"));
    auto* fieldsLayout = new QVBoxLayout(fields);
    CheckBox1 = MakeBox("CheckBox1", QStringLiteral("Url"), fields);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false); // the Url field is always present
    CheckBox2 = MakeBox("CheckBox2", QStringLiteral("Name"), fields);
    CheckBox3 = MakeBox("CheckBox3", QStringLiteral("Description"), fields);
    CheckBox4 = MakeBox("CheckBox4", QStringLiteral("Category"), fields);
    CheckBox5 = MakeBox("CheckBox5", QStringLiteral("Status"), fields);
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        fieldsLayout->addWidget(b);
    urlsLayout->addWidget(fields);
    auto* right = new QVBoxLayout;
    rgDelim = new TRadioGroup(QStringLiteral("Field Separator"), {QStringLiteral("Tab"), QStringLiteral("Semicolon ;")}, urls);
    rgDelim->setObjectName(QStringLiteral("rgDelim"));
    rgDelim->SetItemIndex(0);
    right->addWidget(rgDelim);
    right->addStretch();
    btnImport = MakeButton("btnImport", QStringLiteral("Import"), QStringLiteral("Import Urls"), urls);
    right->addWidget(btnImport);
    urlsLayout->addLayout(right);
    tnImport->addTab(urls, QStringLiteral("Urls"));

    // Page "Categories".
    auto* cats = new QWidget;
    cats->setObjectName(QStringLiteral("Categories"));
    auto* catsLayout = new QVBoxLayout(cats);
    auto* label = new QLabel(QStringLiteral("Import Categories"), cats);
    label->setObjectName(QStringLiteral("Label1"));
    catsLayout->addWidget(label);
    ImpCat = MakeButton("ImpCat", QStringLiteral("Categories"), QStringLiteral("Import categories"), cats);
    catsLayout->addWidget(ImpCat, 0, Qt::AlignLeft);
    catsLayout->addStretch();
    tnImport->addTab(cats, QStringLiteral("Categories"));

    // Page "Delete Urls".
    auto* del = new QWidget;
    del->setObjectName(QStringLiteral("DeleteUrls"));
    auto* delLayout = new QHBoxLayout(del);
    btnDel = MakeButton("btnDel", QStringLiteral("Delete Urls"), QStringLiteral("Delete all Urls"), del);
    delLayout->addWidget(btnDel, 0, Qt::AlignTop);
    Memo1 = new QPlainTextEdit(del);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(Warning.join(u'\n'));
    Memo1->setEnabled(false);
    Memo1->setMinimumWidth(Memo1->fontMetrics().horizontalAdvance(Warning[5]) + 24);
    delLayout->addWidget(Memo1);
    tnImport->addTab(del, QStringLiteral("Delete Urls"));

    auto* buttons = new QHBoxLayout;
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OpenDialog.Title = QStringLiteral("Select file to import");
    OpenDialog.Filter = QStringLiteral("Textfiles(*.txt)|*.txt|All files(*.*)|*.*");
    OpenDialog.DefaultExt = QStringLiteral("txt");
    OpenDialog.Options = vcl::ofFileMustExist | vcl::ofPathMustExist;

    vcl::Connect(btnImport, &QPushButton::clicked, this, &TfrmImport::Button2Click);
    vcl::Connect(ImpCat, &QPushButton::clicked, this, &TfrmImport::ImpCatClick);
    vcl::Connect(btnDel, &QPushButton::clicked, this, &TfrmImport::Button1Click);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    vcl::Connect(HelpBtn, &QPushButton::clicked, this, [] { vcl::Application.HelpContext(70); });
    vcl::SetHelpContext(*this, 70);
}

TfrmImport::~TfrmImport() = default;

void TfrmImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not over the window that opened it.
    if (!event->spontaneous())
        vcl::CenterOnScreen(this);
}

void TfrmImport::Execute(QWidget* parent)
{
    // The dialog lives on the stack and exec returns only when it is closed, so its buttons and
    // OpenDialog stay valid throughout. The result is not read, since the work is done by the
    // buttons.
    TfrmImport dialog(parent);
    dialog.exec();
}

QStringList TfrmImport::ChosenFields() const
{
    // These are field names of the table, not the captions of the boxes: Name stands for Navn,
    // Description for Merknad and Category for Kategori. The order is fixed whatever the order of
    // ticking, so ticking Status first and then Name still gives Url, Navn, Status.
    QStringList fields{QStringLiteral("Url")};
    if (CheckBox2->isChecked())
        fields << QStringLiteral("Navn");
    if (CheckBox3->isChecked())
        fields << QStringLiteral("Merknad");
    if (CheckBox4->isChecked())
        fields << QStringLiteral("Kategori");
    if (CheckBox5->isChecked())
        fields << QStringLiteral("Status");
    return fields;
}

void TfrmImport::Button2Click()
{
    // A cancelled file dialog leaves FSeparator as it was.
    if (!OpenDialog.Execute())
        return;
    const QStringList fields = ChosenFields();
    // Must be set before ImportUrls, which takes the separator from this member and not as a
    // parameter. Position 0 gives a tab, any other position a semicolon.
    FSeparator = rgDelim->ItemIndex() == 0 ? QChar(u'\t') : QChar(u';');
    ImportUrls(OpenDialog.FileName, fields);
}

void TfrmImport::ImportUrls(const QString& path, const QStringList& fields)
{
    // A new import object for each file, so nothing is carried over in it from an earlier run.
    TUrlImport import(fields, FSeparator);
    import.ImportUrls(path);
}

void TfrmImport::ImpCatClick()
{
    // The same OpenDialog serves both imports, so a change to its filter or options affects the
    // URL import too.
    if (!OpenDialog.Execute())
        return;
    // Takes neither the ticked fields nor the separator, which belong to the URL page alone.
    ImportCategories(OpenDialog.FileName);
}

void TfrmImport::Button1Click()
{
    DeleteUrlsAsked();
}

} // namespace links

#include "export_dialog.h"

#include "radio_group.h"

#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/window_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace links {

TdlgExport::TdlgExport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgExport"));
    setWindowTitle(QStringLiteral("Export"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    tnExport = new QTabWidget(this);
    tnExport->setObjectName(QStringLiteral("tnExport"));
    layout->addWidget(tnExport);

    auto* urls = new QWidget;
    urls->setObjectName(QStringLiteral("Urls"));
    auto* urlsLayout = new QHBoxLayout(urls);
    rgUrls = new TRadioGroup(QStringLiteral("Urls to export"), {QStringLiteral("All"), QStringLiteral("Urls in Scope")}, urls);
    rgUrls->setObjectName(QStringLiteral("rgUrls"));
    rgUrls->SetItemIndex(0);
    rgDelim = new TRadioGroup(QStringLiteral("Field Separator"), {QStringLiteral("Tab"), QStringLiteral("Semicolon ;")}, urls);
    rgDelim->setObjectName(QStringLiteral("rgDelim"));
    rgDelim->SetItemIndex(0);
    urlsLayout->addWidget(rgUrls);
    urlsLayout->addWidget(rgDelim);
    tnExport->addTab(urls, QStringLiteral("Urls"));

    auto* cats = new QWidget;
    cats->setObjectName(QStringLiteral("Categories"));
    auto* catsLayout = new QVBoxLayout(cats);
    auto* label = new QLabel(QStringLiteral("Export all Categori Titles"), cats);
    label->setObjectName(QStringLiteral("Label1"));
    catsLayout->addWidget(label);
    catsLayout->addStretch();
    tnExport->addTab(cats, QStringLiteral("Categories"));

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SaveDialog1.Title = QStringLiteral("Save file");
    SaveDialog1.Filter = QStringLiteral("Textfiles(*.txt)|*.txt|All files(*.*)|*.*");
    SaveDialog1.DefaultExt = QStringLiteral("txt");
    SaveDialog1.Options = vcl::ofOverwritePrompt | vcl::ofPathMustExist;

    // The dialog closes after OK also when the export failed; the error has been shown then.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        vcl::Guard([this] { OKBtnClick(); });
        OKBtn->setEnabled(true);
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    vcl::Connect(HelpBtn, &QPushButton::clicked, this, [] { vcl::Application.HelpContext(80); });
    vcl::SetHelpContext(*this, 80);

    FormCreate();
}

TdlgExport::~TdlgExport() = default;

void TdlgExport::Execute(const TExportScope& scope, QWidget* parent)
{
    TdlgExport dialog(parent);
    dialog.Scope = scope;
    dialog.exec();
}

void TdlgExport::FormCreate()
{
    tnExport->setCurrentIndex(0);
}

void TdlgExport::OKBtnClick()
{
    // Keeps a second click from starting another export while this one is under way.
    OKBtn->setEnabled(false);
    if (SaveDialog1.Execute()) {
        if (tnExport->currentIndex() == 0)
            ExportUrls(SaveDialog1.FileName);
        else
            ExportCategories(SaveDialog1.FileName);
    }
    OKBtn->setEnabled(true);
}

void TdlgExport::ExportUrls(const QString& path)
{
    // Position 0 means tab; any other answer, -1 included, gives a semicolon. With rgDelim at 1
    // and rgUrls at 0 the call gets ';' and false, which exports all URLs. The links:: is needed
    // because this member hides the free function of the same name.
    links::ExportUrls(path, rgDelim->ItemIndex() == 0 ? QChar(u'\t') : QChar(u';'), rgUrls->ItemIndex() == 1, Scope);
}

void TdlgExport::ExportCategories(const QString& path)
{
    // Without links:: this line would call the member itself again, without end.
    links::ExportCategories(path);
}

} // namespace links

#pragma once
// The export dialog: URLs (all, or those in the Url Manager's category filter) or every
// category name, to a text file chosen in the save dialog. OK closes it after one export.
#include "url_export.h"

#include "vcl/dialogs.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace links {

class TRadioGroup;

class TdlgExport : public QDialog {
public:
    explicit TdlgExport(QWidget* parent = nullptr);
    ~TdlgExport() override;

    QTabWidget* tnExport = nullptr;
    TRadioGroup* rgUrls = nullptr;
    TRadioGroup* rgDelim = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    vcl::TSaveDialog SaveDialog1{QStringLiteral("SaveDialog1")};
    // The Url Manager's filter, set by the opener; "Urls in Scope" exports by it.
    TExportScope Scope;

    void FormCreate();
    void OKBtnClick();
    void ExportUrls(const QString& path);
    void ExportCategories(const QString& path);

    // Creates the dialog with the opener's filter, shows it modally and frees it when it closes.
    static void Execute(const TExportScope& scope, QWidget* parent = nullptr);
};

} // namespace links

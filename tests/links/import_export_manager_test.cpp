// The Url Manager's Import and Export commands open the dialogs: the export follows the window's
// category filter, and the list shows what the import brought in once the dialog closes.
#include "url_manager_fixture.h"

#include "links/export_dialog.h"
#include "links/import_dialog.h"
#include "links/radio_group.h"
#include "app/tool_windows.h"
#include "links/register_tools.h"
#include "support/modal.h"
#include "support/scripted.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ImportExportCommandsTest : public links_test::UrlManagerTest {
protected:
    // The copy is taken in the initialiser list, before the body registers the tools; the
    // destructor puts it back and resets the manager's dialogs, so that later tests in the same
    // process start without this registration.
    ImportExportCommandsTest() : saved(app::ToolWindows()) { links::RegisterTools(); }
    ~ImportExportCommandsTest() override
    {
        app::ToolWindows() = saved;
        links::UrlManagerDialogs() = links::TUrlManagerDialogs();
    }
    app::TToolWindows saved;
};

TEST_F(ImportExportCommandsTest, ExportInScopeTakesTheWindowsFilter)
{
    open();
    ASSERT_TRUE(w->Export1->isEnabled());
    chooseFilter(QStringLiteral("Books"));
    const QString path = folder.File(QStringLiteral("books.txt"));
    // The file answer and the modal handler must both be in place before trigger(), which returns
    // only after the dialog has closed.
    support::Scripted().PushFile(path);
    support::WhenModal exporter([](QWidget* dialog) {
        auto* d = dynamic_cast<links::TdlgExport*>(dialog);
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_NE(d, nullptr);
        d->rgUrls->SetItemIndex(1);
        d->OKBtn->click();
    });
    w->Export1->trigger();
    // Had no dialog opened, the lambda's checks would have been skipped silently.
    ASSERT_TRUE(exporter.Ran());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The filter picks records, not memberships: Alpha is exported for Books but keeps Unsorted as
    // well, with one status per category in the same order. The record without a description keeps
    // its empty field, hence two tabs.
    EXPECT_EQ(f.readAll(), QByteArray("http://a/\tAlpha\tfirst\tBooks,Unsorted\t0,0\r\nhttp://c/\tgamma\t\tBooks\t0\r\n"));
}

TEST_F(ImportExportCommandsTest, TheListShowsWhatTheImportBroughtIn)
{
    open();
    ASSERT_TRUE(w->speedImport->isEnabled());
    ASSERT_TRUE(w->Import1->isEnabled());
    const QString path = folder.File(QStringLiteral("new.txt"));
    {
        // The inner block closes the file, and so flushes it, before the import reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("http://new/\tAardvark\tfresh\tNews\t0\r\n");
    }
    support::Scripted().PushFile(path);
    support::WhenModal importer([](QWidget* dialog) {
        auto* d = dynamic_cast<links::TfrmImport*>(dialog);
        ASSERT_NE(d, nullptr);
        for (QCheckBox* box : {d->CheckBox2, d->CheckBox3, d->CheckBox4, d->CheckBox5})
            box->setChecked(true);
        // The dialog stays open after an import, so it needs its own click on Close before
        // speedImport's click can return.
        d->btnImport->click();
        d->CloseBtn->click();
    });
    w->speedImport->click();
    ASSERT_TRUE(importer.Ran());
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Imported 1 records.")});
    // Aardvark sorts ahead of the other names, so the new record must be the first row.
    EXPECT_EQ(listRows().first(), QStringLiteral("Aardvark/News"));
    EXPECT_EQ(counter(), 4);
}

// The import dialog and the category editor open in the middle of the screen, wherever the Url
// Manager stands.
TEST_F(ImportExportCommandsTest, TheDialogsOpenInTheMiddleOfTheScreen)
{
    open();
    w->move(0, 0); // in a corner: its middle is not the screen's
    settle();
    const QPoint middle = w->screen()->availableGeometry().center();
    // The distance makes the test meaningful: a dialog centred on the window would miss the
    // screen's middle by far more than the 2 pixels allowed below.
    ASSERT_GT((w->frameGeometry().center() - middle).manhattanLength(), 100);
    const struct {
        const char* dialog;
        std::function<void()> open;
    } cases[] = {{"frmImport", [&] { w->speedImport->click(); }}, {"dlgKategori", [&] { w->SpeedCat->click(); }}};
    for (const auto& c : cases) {
        QPoint centre;
        QString name;
        // The position is read while the dialog is still shown; closing it then lets c.open()
        // return.
        support::WhenModal shown([&](QWidget* dialog) {
            name = dialog->objectName();
            centre = dialog->frameGeometry().center();
            dialog->close();
        });
        c.open();
        ASSERT_TRUE(shown.Ran()) << c.dialog;
        EXPECT_EQ(name, QLatin1String(c.dialog));
        // Two pixels leave room for one of rounding on each axis, as centres are whole numbers.
        EXPECT_LE((centre - middle).manhattanLength(), 2) << c.dialog;
    }
}

} // namespace

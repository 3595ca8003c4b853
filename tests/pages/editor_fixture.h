/*
 * Lets a test drive the program's own windows and compare what ends up in the database and the
 * page files. The constructor sets up known global state: the registered tools, a fixed day and
 * date format, and no categories. A test calls open before select, because select moves the page
 * query of the open window. The destructor takes the window down before it puts the globals back,
 * and turns recorded error boxes into test failures.
 */
#pragma once
// The real main window on a fresh program folder with the page tools registered, rows put
// straight into its database, and what the program stored read back beside it.
#include "pages_fixture.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "pages/page_output.h"
#include "pages/register_tools.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

namespace editor_test {

class EditorTest : public support::ProgramFolderTest {
protected:
    // Copied before RegisterTools runs in the body, so the destructor can put back the tool
    // windows as they were before the test.
    EditorTest() : saved(app::ToolWindows())
    {
        pages::RegisterTools();
        pages::PageDate().Today = [] { return QDate(1997, 3, 5); };
        pages::PageDate().Format = QStringLiteral("M/d/yy");
        sql("DELETE FROM KATEGORI");
    }
    ~EditorTest() override
    {
        if (w) {
            w->close();
            // Closing may only queue deletions, and no event loop runs here to carry them out.
            // They are delivered now, while the registered tools and the page date are still in
            // place.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        app::ToolWindows() = saved;
        pages::PageDate() = pages::TPageDate();
        // A test that never looks at the boxes still fails if the program showed an error.
        for (const auto& box : support::Scripted().Boxes)
            if (box.Type == vcl::mtError)
                ADD_FAILURE() << "error box: " << box.Text.toStdString();
    }

    void sql(const QString& statement) { support::ExecSql(folder.Database(), statement); }
    QString text(const QString& query) { return support::SqlText(folder.Database(), query); }
    QStringList column(const QString& query) { return support::SqlColumn(folder.Database(), query); }

    void addPage(int id, const QString& title, int kind)
    {
        sql(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (%1, '%2', '', '%3', %4)")
                .arg(id)
                .arg(title, pageFile(title))
                .arg(kind));
    }
    QString pageFile(const QString& title) const { return folder.File(title + QStringLiteral(".htm")); }
    QByteArray bytes(const QString& file) const { return pagestest::FileBytes(file); }
    static QByteArray page(const QStringList& lines) { return pagestest::PageBytes(lines); }

    app::TfrmMain* open()
    {
        w = new app::TfrmMain();
        w->CaptionPrefix = QStringLiteral("Vornalis - ");
        w->show();
        return w;
    }
    void select(const QString& title)
    {
        for (w->qrySide->First(); !w->qrySide->Eof(); w->qrySide->Next())
            if (w->qrySide->FieldByName(QStringLiteral("Title"))->AsString() == title)
                return;
        ADD_FAILURE() << "no page " << title.toStdString();
    }

    app::TToolWindows saved;
    app::TfrmMain* w = nullptr;
};

} // namespace editor_test

#pragma once
// The real main window on a fresh program folder, with pages put straight into its database.
#include "app/main_window.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>


#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace catalogue_test {

// Runs SQL straight on the database file, beside the program's own connection.
inline void sql(const QString& database, const QString& statement) { support::ExecSql(database, statement); }

inline QStringList column(const QString& database, const QString& query) { return support::SqlColumn(database, query); }

class CatalogueTest : public support::ProgramFolderTest {
protected:
    void TearDown() override
    {
        if (window)
            closeWindow();
        // An error box is never part of what these tests expect.
        for (const auto& box : support::Scripted().Boxes)
            if (box.Type == vcl::mtError)
                ADD_FAILURE() << "error box: " << box.Text.toStdString();
    }

    // Pages as (title, comment, file name, kind) rows.
    void addPages(const QString& values)
    {
        sql(folder.Database(), QStringLiteral("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ") + values);
    }

    app::TfrmMain* openWindow()
    {
        window = new app::TfrmMain();
        window->CaptionPrefix = QStringLiteral("Vornalis - ");
        window->show();
        QApplication::setActiveWindow(window);
        return window;
    }

    void closeWindow()
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = nullptr;
    }

    // The titles as the list grid shows them, top to bottom.
    QStringList gridTitles() const
    {
        QStringList out;
        QAbstractItemModel* m = window->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0)).toString();
        return out;
    }

    QString listTitle() const { return window->qrySide->FieldByName(QStringLiteral("Title"))->AsString(); }
    QString pageField(const char* name) const { return window->tblSide->FieldByName(QLatin1String(name))->AsString(); }
    QStringList stored(const char* query) const { return column(folder.Database(), QLatin1String(query)); }

    app::TfrmMain* window = nullptr;
};

} // namespace catalogue_test

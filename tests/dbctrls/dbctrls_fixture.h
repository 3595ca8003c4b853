#pragma once
// A program folder with its database open as "Link", and rows put straight into its tables.
#include "db/database.h"
#include "support/program_folder.h"

#include <QString>
#include <QStringList>

namespace dbctrls_test {

class DbTest : public support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        database.DatabaseName = QStringLiteral("Link");
        database.Params << QStringLiteral("PATH=") + folder.Dir() + QStringLiteral("system");
        database.Open();
        database.Execute(QStringLiteral("DELETE FROM SIDE"));
        database.Execute(QStringLiteral("DELETE FROM KATEGORI"));
    }

    // Pages "Page 001" ... with comments counting down, in one transaction.
    void addPages(int count)
    {
        database.StartTransaction();
        for (int i = 1; i <= count; ++i)
            database.Execute(QStringLiteral("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES "
                                            "('Page %1', 'Comment %2', '/web/p%1.htm', 0)")
                                 .arg(i, 3, 10, QLatin1Char('0'))
                                 .arg(count - i + 1, 3, 10, QLatin1Char('0')));
        database.Commit();
    }

    void addCategories(const QStringList& names)
    {
        for (const QString& n : names)
            database.Execute(QStringLiteral("INSERT INTO KATEGORI (Kategori) VALUES ('%1')").arg(n));
    }

    db::TDatabase database;
};

} // namespace dbctrls_test

#pragma once
// A program folder with the shipped database open as "Link" and the categories A (2), B (3)
// and C (4) beside the shipped category 1; helpers to write import files, run the import and
// export dialogs' commands, and read back the tables and files.
#include "db/database.h"
#include "links/export_dialog.h"
#include "links/import_dialog.h"
#include "links/radio_group.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace linkstest {

class ImportExportTest : public support::ProgramFolderTest {
protected:
    ImportExportTest()
    {
        database.DatabaseName = QStringLiteral("Link");
        database.Params << QStringLiteral("PATH=") + folder.File(QStringLiteral("system"));
        database.Open();
        sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (2, 'A'), (3, 'B'), (4, 'C')");
    }

    void sql(const QString& statements) { support::ExecSql(folder.Database(), statements); }
    QStringList column(const QString& query) { return support::SqlColumn(folder.Database(), query); }
    QString text(const QString& query) { return support::SqlText(folder.Database(), query); }

    // Every URL as "ID|Url|Navn|Merknad" and every membership as "ID|KatID|Status", by ID.
    QStringList urls()
    {
        return column(QStringLiteral("SELECT ID || '|' || Url || '|' || Navn || '|' || ifnull(Merknad, '') FROM URL ORDER BY ID"));
    }
    QStringList members()
    {
        return column(QStringLiteral("SELECT ID || '|' || KatID || '|' || ifnull(Status, '') FROM GRUPPE ORDER BY ID, rowid"));
    }
    QString counter() { return text(QStringLiteral("SELECT Url FROM COUNT")); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    bool exists(const QString& name) const { return QFile::exists(folder.File(name)); }

    // The Urls page's Import with the boxes ticked: "N" name, "D" description, "C" category,
    // "S" status; semicolon picks the second separator.
    void importUrls(const QString& path, const QString& boxes, bool semicolon = false)
    {
        links::TfrmImport dialog;
        dialog.CheckBox2->setChecked(boxes.contains(u'N'));
        dialog.CheckBox3->setChecked(boxes.contains(u'D'));
        dialog.CheckBox4->setChecked(boxes.contains(u'C'));
        dialog.CheckBox5->setChecked(boxes.contains(u'S'));
        dialog.rgDelim->SetItemIndex(semicolon ? 1 : 0);
        support::Scripted().PushFile(path);
        dialog.btnImport->click();
    }
    void importCategories(const QString& path)
    {
        links::TfrmImport dialog;
        dialog.tnImport->setCurrentIndex(1);
        support::Scripted().PushFile(path);
        dialog.ImpCat->click();
    }
    // The export dialog's OK on a page, with the save dialog answering path.
    void exportTo(const QString& path, int page, bool semicolon = false, bool scoped = false,
                  const links::TExportScope& scope = {})
    {
        links::TdlgExport dialog;
        dialog.Scope = scope;
        dialog.tnExport->setCurrentIndex(page);
        dialog.rgDelim->SetItemIndex(semicolon ? 1 : 0);
        dialog.rgUrls->SetItemIndex(scoped ? 1 : 0);
        support::Scripted().PushFile(path);
        dialog.OKBtn->click();
    }
    static QStringList texts() { return support::Scripted().Texts(); }

    db::TDatabase database;
};

} // namespace linkstest

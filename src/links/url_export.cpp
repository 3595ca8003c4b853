#include "url_export.h"

#include "text_file.h"
#include "url_import.h"

#include "components/bcombo.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/engine.h"
#include "db/field.h"
#include "db/query.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace links {

namespace {

const QString Link = QStringLiteral("Link");

} // namespace

TExportScope ScopeOf(const components::TBCombo& filter)
{
    return {filter.currentText(), filter.SelectedValue()};
}

QString ExportUrlsSql(bool scoped, const TExportScope& scope)
{
    // One row per membership of each exported URL, a URL's rows together and in category
    // order, so a single pass writes the lines (and drops a membership met twice).
    QStringList sql{
        QStringLiteral("SELECT D.ID, D.Url, D.Navn, D.Merknad, D1.KatID, D1.Status, D2.Kategori"),
        QStringLiteral("FROM \"URL.DB\" D, \"GRUPPE.DB\" D1, \"KATEGORI.DB\" D2"),
        QStringLiteral("WHERE (D1.ID = D.ID) AND (D2.KatID = D1.KatID)"),
    };
    if (scoped && !scope.FilterText.isEmpty() && scope.FilterText != u"All") {
        // The key goes into the text only as the number it is.
        bool ok = false;
        const int key = scope.FilterKey.trimmed().toInt(&ok);
        if (!ok)
            throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(scope.FilterKey));
        // The URLs of that category (when it exists), each with all its categories.
        sql << QStringLiteral(" AND D.ID IN (SELECT S1.ID FROM \"GRUPPE.DB\" S1, \"KATEGORI.DB\" S2"
                              " WHERE (S1.KatID = %1) AND (S2.KatID = S1.KatID))")
                   .arg(key);
    }
    sql << QStringLiteral("ORDER BY D.Navn, D.ID, D2.Kategori");
    return sql.join(u'\n');
}

void ExportUrls(const QString& path, QChar separator, bool scoped, const TExportScope& scope)
{
    const db::TranslatedSql sql = db::TranslateSql(ExportUrlsSql(scoped, scope));
    db::TDatabase& database = LinkDatabase();
    TTextFile file(path);
    file.Create();
    vcl::TCursorScope cursor;

    const QByteArray sep = QString(separator).toUtf8();
    QByteArray line, statuses; // grow as needed: a URL in very many categories is written whole
    line.reserve(10000);
    statuses.reserve(1000);
    QElapsedTimer messages;
    messages.start();
    auto text = [](sqlite3_stmt* row, int col) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(row, col)); // first the text, then its size
        return QByteArrayView(data, sqlite3_column_bytes(row, col));
    };
    auto writeLine = [&] {
        line += sep;
        line += statuses;
        line += "\r\n";
        file.Write(line);
        // Waiting messages go through a few times a second, which keeps the windows live
        // without costing the export more than the rows.
        if (messages.hasExpired(40)) {
            vcl::Application.ProcessMessages();
            messages.restart();
        }
    };
    {
        db::engine::CachedStatement rows(database, sql.Text.toUtf8(), sql.FirstTable);
        bool open = false;
        qint64 id = 0;
        std::vector<std::pair<qint64, qint64>> seen; // the URL's memberships so far
        seen.reserve(64);
        while (rows.step()) {
            sqlite3_stmt* row = rows.get();
            const qint64 rowId = sqlite3_column_int64(row, 0);
            const qint64 rowKat = sqlite3_column_int64(row, 4);
            const qint64 rowStatus = sqlite3_column_int64(row, 5);
            if (open && rowId == id) {
                const std::pair<qint64, qint64> m{rowKat, rowStatus};
                if (std::find(seen.begin(), seen.end(), m) != seen.end())
                    continue; // each distinct membership once
                seen.push_back(m);
                line += ',';
                statuses += ',';
            } else {
                if (open)
                    writeLine();
                line.resize(0); // keeps the room
                statuses.resize(0);
                line += text(row, 1);
                line += sep;
                line += text(row, 2);
                line += sep;
                line += text(row, 3);
                line += sep;
                open = true;
                id = rowId;
                seen.assign(1, {rowKat, rowStatus});
            }
            line += text(row, 6);
            statuses += text(row, 5);
        }
        if (open)
            writeLine();
    }
    file.Close(); // a failure before leaves the lines written so far in the file, closed as it goes
}

void ExportCategories(const QString& path)
{
    TTextFile file(path);
    file.Create();
    vcl::TCursorScope cursor;
    db::TQuery qryCatExp;
    qryCatExp.setObjectName(QStringLiteral("qryCatExp"));
    qryCatExp.DatabaseName = Link;
    qryCatExp.SQL = QStringList{QStringLiteral("Select * from \"Kategori.DB\""), QStringLiteral("Order by Kategori")};
    try {
        qryCatExp.Open();
        db::TField* name = qryCatExp.FieldByName(QStringLiteral("Kategori"));
        while (!qryCatExp.Eof()) {
            file.WriteLine(name->AsString());
            qryCatExp.Next();
            vcl::Application.ProcessMessages();
        }
    } catch (...) {
        try {
            qryCatExp.Close();
        } catch (...) {
        }
        throw; // the file closes as it goes, keeping the lines written so far
    }
    qryCatExp.Close();
    file.Close();
}

} // namespace links

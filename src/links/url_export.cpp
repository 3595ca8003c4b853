#include "url_export.h"

#include "url_import.h"

#include "components/bcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"

#include <QFile>

namespace links {

namespace {

const QString Link = QStringLiteral("Link");

void Flush(QFile& file)
{
    if (file.isOpen() && !file.flush())
        throw vcl::EInOutError(QStringLiteral("Cannot write to file %1").arg(file.fileName()));
}

template<class F>
void Quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

TExportScope ScopeOf(const components::TBCombo& filter)
{
    return {filter.currentText(), filter.SelectedValue()};
}

QString ExportUrlsSql(bool scoped, const TExportScope& scope)
{
    QStringList sql{
        QStringLiteral("SELECT DISTINCT D.ID, D.Url, D.Navn, D.Merknad"),
        QStringLiteral("FROM \"URL.DB\" D, \"GRUPPE.DB\" D1, \"KATEGORI.DB\" D2"),
        QStringLiteral("WHERE (D1.ID = D.ID) AND (D2.KatID = D1.KatID)"),
    };
    if (scoped && !scope.FilterText.isEmpty() && scope.FilterText != u"All") {
        // The key goes into the text only as the number it is.
        bool ok = false;
        const int key = scope.FilterKey.trimmed().toInt(&ok);
        if (!ok)
            throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(scope.FilterKey));
        sql << QStringLiteral(" AND (D1.KatID = %1)").arg(key);
    }
    sql << QStringLiteral("ORDER BY D.Navn");
    return sql.join(u'\n');
}

void ExportUrls(const QString& path, QChar separator, bool scoped, const TExportScope& scope)
{
    const QString sql = ExportUrlsSql(scoped, scope);
    QFile file(path);
    CreateTextFile(file);
    vcl::TCursorScope cursor;

    db::TQuery qryUrl;
    qryUrl.setObjectName(QStringLiteral("qryUrl"));
    qryUrl.DatabaseName = Link;
    qryUrl.UniDirectional = true; // memory stays flat in the number of URLs
    qryUrl.SQL = sql.split(u'\n');
    db::TDataSource dsUrl;
    dsUrl.SetDataSet(&qryUrl);
    db::TQuery qryCat;
    qryCat.setObjectName(QStringLiteral("qryCat"));
    qryCat.DatabaseName = Link;
    qryCat.SQL = QStringList{
        QStringLiteral("SELECT DISTINCT D.ID, D.KatID, D.Status, D1.Kategori"),
        QStringLiteral("FROM \"GRUPPE.DB\" D, \"KATEGORI.DB\" D1"),
        QStringLiteral("WHERE"),
        QStringLiteral("(D.ID=:ID) AND (D1.KatID = D.KatID)"),
        QStringLiteral("ORDER BY D1.Kategori"),
    };
    qryCat.DataSource = &dsUrl;

    auto release = [&] {
        Quietly([&] { file.close(); });
        Quietly([&] { qryCat.Close(); });
        Quietly([&] { qryCat.Unprepare(); });
        Quietly([&] { qryUrl.Close(); });
    };
    try {
        qryUrl.Open();
        qryCat.Prepare();
        qryCat.Open();
        db::TField* url = qryUrl.Fields(1);
        db::TField* navn = qryUrl.Fields(2);
        db::TField* merknad = qryUrl.Fields(3);
        // The line grows as it needs to, so a URL in very many categories is written whole and
        // nothing goes past a fixed buffer.
        QString line, statuses;
        line.reserve(10000);
        while (!qryUrl.Eof()) {
            line.clear();
            statuses.clear();
            line += url->AsString();
            line += separator;
            line += navn->AsString();
            line += separator;
            line += merknad->AsString();
            line += separator;
            db::TField* katNavn = qryCat.FieldByName(QStringLiteral("Kategori"));
            db::TField* status = qryCat.FieldByName(QStringLiteral("Status"));
            bool first = true;
            for (qryCat.First(); !qryCat.Eof(); qryCat.Next()) {
                if (!first) {
                    line += u',';
                    statuses += u',';
                }
                first = false;
                line += katNavn->AsString();
                statuses += QString::number(status->AsInteger());
            }
            line += separator;
            line += statuses;
            WriteTextLine(file, line);
            qryUrl.Next();
            vcl::Application.ProcessMessages();
        }
        Flush(file);
    } catch (...) {
        release();
        throw;
    }
    release();
}

void ExportCategories(const QString& path)
{
    QFile file(path);
    CreateTextFile(file);
    vcl::TCursorScope cursor;
    db::TQuery qryCatExp;
    qryCatExp.setObjectName(QStringLiteral("qryCatExp"));
    qryCatExp.DatabaseName = Link;
    qryCatExp.SQL = QStringList{QStringLiteral("Select * from \"Kategori.DB\""), QStringLiteral("Order by Kategori")};
    try {
        qryCatExp.Open();
        db::TField* name = qryCatExp.FieldByName(QStringLiteral("Kategori"));
        while (!qryCatExp.Eof()) {
            WriteTextLine(file, name->AsString());
            qryCatExp.Next();
            vcl::Application.ProcessMessages();
        }
        Flush(file);
    } catch (...) {
        Quietly([&] { file.close(); });
        Quietly([&] { qryCatExp.Close(); });
        throw;
    }
    file.close();
    qryCatExp.Close();
}

} // namespace links

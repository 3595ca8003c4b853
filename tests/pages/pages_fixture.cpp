/*
 * Prepares a database and a page writer for tests of page generation, and returns the generated
 * pages as raw bytes. The constructor opens the database and prepares the writer's queries; a test
 * then inserts its rows through plain SQL and calls one of the two generate methods, which write
 * out.htm and read it back. Expected pages are built in the same form, a UTF-8 byte order mark and
 * CRLF after every line, so the two compare byte for byte. The date settings are process-wide, so
 * they are fixed at setup and reset at teardown.
 */
#include "pages_fixture.h"

#include "db/table.h"
#include "pages/page_output.h"

#include <QFile>

#include <sqlite3.h>

namespace pagestest {

namespace {

// Doubles apostrophes so that a text cannot end its SQL literal early: it's becomes 'it''s'.
QString quoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace

PagesTest::PagesTest()
{
    database.DatabaseName = QStringLiteral("Link");
    database.Params << QStringLiteral("PATH=") + folder.File(QStringLiteral("system"));
    database.Open();
    pages::PageDate().Today = [] { return QDate(1997, 3, 5); };
    pages::PageDate().Format = QStringLiteral("M/d/yy");
    writer = std::make_unique<pages::TPageWriter>(&owner, config);
    writer->PrepareQueries();
}

PagesTest::~PagesTest()
{
    // Released by hand so that the writer is gone before the owner and database members are
    // destroyed.
    writer.reset();
    pages::PageDate() = pages::TPageDate();
}

void PagesTest::exec(const QString& sql)
{
    database.Execute(sql);
}

qint64 PagesTest::value(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(database.Handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
    // Stays -1 when the query gives no row; a NULL column reads as 0.
    qint64 v = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// An empty file name stands for a default in the fixture's folder, such as page3.htm for id 3.
void PagesTest::addPage(int id, const QString& title, int kind, const QString& fileName)
{
    exec(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (%1, %2, '', %3, %4)")
             .arg(id)
             .arg(quoted(title), quoted(fileName.isEmpty() ? path(QStringLiteral("page%1.htm").arg(id)) : fileName))
             .arg(kind));
}

void PagesTest::addCategory(int id, const QString& name)
{
    exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, %2)").arg(id).arg(quoted(name)));
}

void PagesTest::addUrl(int id, const QString& url, const QString& name, std::initializer_list<int> categories)
{
    exec(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (%1, %2, %3)").arg(id).arg(quoted(url), quoted(name)));
    for (int c : categories)
        exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (%1, %2, 0)").arg(id).arg(c));
}

void PagesTest::addTemplate(int pageId, const Template& t, std::initializer_list<int> categories)
{
    exec(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
                        "VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
             .arg(pageId)
             .arg(t.Index)
             .arg(t.ListeType)
             .arg(t.Head)
             .arg(t.Skille)
             .arg(t.Mail ? 1 : 0)
             .arg(quoted(t.Heading))
             .arg(t.ListeInd ? 1 : 0));
    for (int c : categories)
        exec(QStringLiteral("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (%1, %2)").arg(pageId).arg(c));
}

void PagesTest::setText(int pageId, const QStringList& lines)
{
    // Removing the old row first lets a test call this again to replace the text.
    exec(QStringLiteral("DELETE FROM DATA WHERE ID = %1").arg(pageId));
    exec(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (%1, %2)").arg(pageId).arg(quoted(lines.join(pages::CRLF))));
}

QByteArray PagesTest::generateQuickLinks(int pageId)
{
    QFile file(path(QStringLiteral("out.htm")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    writer->GenerateQuickLinksPage(pageId, file);
    file.close();
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray PagesTest::generateFree(int pageId)
{
    writer->tblSide->Open();
    writer->tblData->Open();
    writer->tblUrl->Open();
    QFile file(path(QStringLiteral("out.htm")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The error is passed on so that a test can check its type, with the file already closed.
    try {
        writer->GenerateFreePage(pageId, file);
    } catch (...) {
        file.close();
        throw;
    }
    file.close();
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray PageBytes(const QStringList& lines)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// An absent file gives "missing", which keeps it apart from an empty one.
QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

QByteArray PagesTest::PageOf(const QStringList& lines)
{
    return PageBytes(lines);
}

// The CRLF after the last line yields a final empty string: "a\r\n" gives "a" and "".
QStringList PagesTest::LinesOf(const QByteArray& page)
{
    EXPECT_TRUE(page.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(page.mid(3)).split(QStringLiteral("\r\n"));
}

} // namespace pagestest

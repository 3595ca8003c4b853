#pragma once
// A program folder with the shipped database open as "Link", the page writers on it, a fixed
// date of generation (5 March 1997 in the form M/d/yy) and helpers to put pages, categories,
// URLs and templates into the tables.
#include "app/config.h"
#include "db/database.h"
#include "pages/page_writer.h"
#include "support/program_folder.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace pagestest {

// A generated page as its bytes: the byte-order mark, then each line with CR LF.
QByteArray PageBytes(const QStringList& lines);
// A file's bytes, or "missing" when it cannot be read.
QByteArray FileBytes(const QString& file);

struct Template {
    int Index = 2;
    int ListeType = 2;
    QString Head = QStringLiteral("3"); // SQL value: "NULL" for none
    int Skille = 51;                    // the shipped "<hr>"
    bool Mail = false;
    QString Heading = QStringLiteral("My links");
    bool ListeInd = true;
};

class PagesTest : public support::ProgramFolderTest {
protected:
    PagesTest();
    ~PagesTest() override;

    void exec(const QString& sql);
    qint64 value(const QString& sql);

    void addPage(int id, const QString& title, int kind = 1, const QString& fileName = QString());
    void addCategory(int id, const QString& name);
    void addUrl(int id, const QString& url, const QString& name, std::initializer_list<int> categories);
    void addTemplate(int pageId, const Template& t, std::initializer_list<int> categories);
    void setText(int pageId, const QStringList& lines);

    // What the writers put into a fresh file.
    QByteArray generateQuickLinks(int pageId);
    QByteArray generateFree(int pageId);
    QString path(const QString& name) const { return folder.File(name); }

    // A page file holding these lines, each followed by CR LF, after the byte-order mark.
    static QByteArray PageOf(const QStringList& lines);
    // The lines of a page file (the mark checked and dropped); the text after the last CR LF is
    // the last entry, so a file ending in CR LF ends with an empty entry.
    static QStringList LinesOf(const QByteArray& page);

    db::TDatabase database;
    app::TConfig config;
    QObject owner;
    std::unique_ptr<pages::TPageWriter> writer;
};

} // namespace pagestest

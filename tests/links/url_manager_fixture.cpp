/*
 * Prepares a small database through raw SQL, opens it as "Link" and gives the tests helpers that
 * act on the window and read the result. The rows are written before the database opens, and the
 * window is created later by open(), so a test can add rows of its own in between. sql() and
 * text() go to the database directly and thus see what was really stored, not what the window
 * shows.
 */
#include "url_manager_fixture.h"

#include "components/bcombo.h"
#include "db/field.h"
#include "db/query.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QTest>

namespace links_test {

UrlManagerTest::UrlManagerTest()
{
    sql(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (2, 'Books'), (3, 'News'), (4, 'Empty');"
                       "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (1, 'http://a/', 'Alpha', 'first'),"
                       " (2, 'http://b/', 'Beta', NULL), (3, 'http://c/', 'gamma', NULL);"
                       "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 1, 0), (1, 2, 0), (2, 3, 0), (3, 2, 0);"
                       "UPDATE COUNT SET Url = 3"));
    database.DatabaseName = QStringLiteral("Link");
    database.Params << QStringLiteral("PATH=") + folder.File(QStringLiteral("system"));
    database.Open();
}

// The window goes first, then the objects whose deletion it put off, all before the database
// member is destroyed.
UrlManagerTest::~UrlManagerTest()
{
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UrlManagerTest::sql(const QString& statements) { support::ExecSql(folder.Database(), statements); }

QString UrlManagerTest::text(const QString& query) { return support::SqlText(folder.Database(), query); }

void UrlManagerTest::open()
{
    w = std::make_unique<links::TfrmUrl>();
    w->show();
    QApplication::setActiveWindow(w.get());
    settle();
}

void UrlManagerTest::settle()
{
    // Handling one event may post another, such as a layout after a resize; further passes pick
    // those up.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList UrlManagerTest::listRows()
{
    QStringList rows;
    db::TQuery& q = *w->qryUrl;
    const int name = q.FieldByName(QStringLiteral("Navn"))->Index();
    const int category = q.FieldByName(QStringLiteral("Kategori"))->Index();
    const bool shown = q.FieldByName(QStringLiteral("Kategori"))->Visible();
    // Rows are counted from 1, and the first invalid value marks the end, so the cursor and the
    // panel that follows it stay where they are.
    for (int r = 1;; ++r) {
        const QVariant n = q.ValueAt(r, name);
        if (!n.isValid())
            break;
        rows << n.toString() + u'/' + (shown ? q.ValueAt(r, category).toString() : QString());
    }
    return rows;
}

void UrlManagerTest::chooseFilter(const QString& entry)
{
    // Finds the first entry with this text. Where two entries read alike, a test has to choose by
    // index.
    const int index = w->ComboFilter->findText(entry);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_GE(index, 0) << entry.toStdString();
    w->ComboFilter->setCurrentIndex(index);
    emit w->ComboFilter->activated(index);
    settle();
}

void UrlManagerTest::type(QWidget* target, const QString& s)
{
    target->setFocus();
    QTest::keyClicks(target, s);
}

} // namespace links_test

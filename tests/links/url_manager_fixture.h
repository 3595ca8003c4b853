#pragma once
// The Url Manager over a fresh program folder: categories Unsorted (1), Books (2), News (3) and
// Empty (4); Alpha in Unsorted and Books, Beta in News, gamma in Books; the counter at 3.
#include "links/url_manager.h"

#include "db/database.h"
#include "support/program_folder.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace links_test {

class UrlManagerTest : public support::ProgramFolderTest {
protected:
    UrlManagerTest();
    ~UrlManagerTest() override;

    void sql(const QString& statements);
    QString text(const QString& query);
    int number(const QString& query) { return text(query).toInt(); }
    int counter() { return number(QStringLiteral("SELECT Url FROM COUNT")); }

    // Creates the window and shows it (offscreen), as the main window's command does.
    void open();
    // The list's rows as "Name/Category" (the category empty while its column is hidden), read
    // without moving the list.
    QStringList listRows();
    // Chooses the filter entry as the user does.
    void chooseFilter(const QString& text);
    // Types into a control with the keyboard.
    void type(QWidget* w, const QString& text);
    void settle();

    db::TDatabase database;
    std::unique_ptr<links::TfrmUrl> w;
};

} // namespace links_test

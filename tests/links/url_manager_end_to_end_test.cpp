// A user's path: in the Url Manager a URL is entered in two categories; a Quick Links page that
// shows one of them is generated, and the file holds the new link in that category only.
#include "url_manager_fixture.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "components/valcombo.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "links/category_grid.h"
#include "links/register_tools.h"
#include "pages/generate_dialog.h"
#include "pages/register_tools.h"
#include "support/modal.h"
#include "support/raw_sql.h"
#include "support/scripted.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Registers the real tools for one test. The registrations are global, so the state from before is
// put back afterwards.
class UrlManagerEndToEnd : public links_test::UrlManagerTest {
protected:
    // The copy is taken in the initializer list, before the body registers anything. Taken later,
    // it would already hold the new tools.
    UrlManagerEndToEnd() : saved(app::ToolWindows())
    {
        links::RegisterTools();
        pages::RegisterTools();
    }
    // Tests that expect the import and export commands to be disabled would fail if the dialog
    // hooks stayed set.
    ~UrlManagerEndToEnd() override
    {
        app::ToolWindows() = saved;
        links::UrlManagerDialogs() = links::TUrlManagerDialogs();
    }
    app::TToolWindows saved;
};

TEST_F(UrlManagerEndToEnd, AUrlInTwoCategoriesAppearsOnThePageOfOne)
{
    const QString page = folder.File(QStringLiteral("news.htm"));
    // The page has one list, tied through CAT2TMPT to category 3, News. The %1 is the file to be
    // generated, inside the test's own folder.
    sql(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (1, 'News page', '', '%1', 2);"
                       "INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
                       "VALUES (1, 0, 2, 2, 51, 0, 'Today', 1);"
                       "INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 3)")
            .arg(page));
    auto* main = new app::TfrmMain();
    main->show();
    ASSERT_TRUE(main->UrlManager1->isEnabled());

    // Has to be set up before the command is triggered, because the modal window holds up the
    // trigger call until it closes.
    support::WhenModal manager([](QWidget* window) {
        auto* w = static_cast<links::TfrmUrl*>(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Keyboard focus works in the active window, and the typing below depends on it.
        QApplication::setActiveWindow(w);
        w->speedNew->click();
        QTest::keyClicks(w->dbEUrl, QStringLiteral("http://zeta.example/"));
        w->dbEName->setFocus();
        QTest::keyClicks(w->dbEName, QStringLiteral("Zeta"));
        // The first membership: Unsorted becomes News in the drop-down over the grid.
        w->DBGrid2->setFocus(Qt::TabFocusReason);
        w->DBGrid2->setCurrentIndex(w->DBGrid2->model()->index(0, 0));
        w->DBGrid2->repaint();
        ASSERT_TRUE(w->DBLookupCombo1->isVisible());
        // Changing the index from code does not make a QComboBox emit activated, so the signal is
        // sent by hand, as a user's choice would do.
        const auto choose = [w](const QString& name) {
            w->DBLookupCombo1->setFocus();
            w->DBLookupCombo1->setCurrentIndex(w->DBLookupCombo1->findText(name));
            emit w->DBLookupCombo1->activated(w->DBLookupCombo1->currentIndex());
            w->DBGrid2->setFocus(); // leaving the drop-down writes the choice
        };
        choose(QStringLiteral("News"));
        w->tblGruppe->Post(); // stores the URL with it
        // The second: Books.
        w->tblGruppe->Append();
        choose(QStringLiteral("Books"));
        w->Exit1->trigger(); // closing stores the pending membership
    });
    main->UrlManager1->trigger();
    ASSERT_TRUE(manager.Ran());
    EXPECT_TRUE(main->isVisible());
    // The fixture's counter stands at 3, so the new URL is number 4. Two rows and no third show
    // that the default membership in Unsorted was changed to News and not added to.
    EXPECT_EQ(support::SqlColumn(folder.Database(), QStringLiteral("SELECT KatID FROM GRUPPE WHERE ID = 4 ORDER BY KatID")),
              (QStringList{"2", "3"}));

    support::WhenModal generate([](QWidget* dialog) { static_cast<pages::TdlgGen*>(dialog)->OKBtn->click(); });
    main->Generate1->trigger();
    ASSERT_TRUE(generate.Ran());
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // Beta was in News from the start and Zeta joins it. Matching from the heading to the rule
    // proves that no other link is in the list.
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>News</h2>\r\n<ul>\r\n<li><a href=\"http://b/\">Beta</a>\r\n"
                                             "<li><a href=\"http://zeta.example/\">Zeta</a>\r\n</ul>\r\n<hr>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("Books")));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    main->close();
    // No event loop runs after this point, so deferred deletions are carried out here, while the
    // program folder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The tool windows that stand in for the main window while they are open: the Url Manager, the
// Quick Links editor and VN Edit each hide it and give it back where it stood.
#include "editor_fixture.h"

#include "links/register_tools.h"
#include "links/url_manager.h"
#include "pages/quick_links_editor.h"
#include "pages/vn_edit.h"
#include "support/modal.h"

#include <QApplication>
#include <QDialog>
#include <QToolButton>

#include <functional>

namespace {

// Notes, each time the watched window is shown, which other windows are on the screen then.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget* watched) : m_watched(watched) { watched->installEventFilter(this); }
    ~ShowWatch() override { m_watched->removeEventFilter(this); }
    QStringList Beside;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched && event->type() == QEvent::Show)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != m_watched && top->isVisible())
                    Beside << top->objectName();
        return false;
    }

private:
    QWidget* m_watched;
};

class ToolWindowsTest : public editor_test::EditorTest {
protected:
    ToolWindowsTest() : savedDialogs(links::UrlManagerDialogs()) { links::RegisterTools(); }
    ~ToolWindowsTest() override { links::UrlManagerDialogs() = savedDialogs; }
    links::TUrlManagerDialogs savedDialogs;
};

TEST_F(ToolWindowsTest, TheMainWindowComesBackWhereItStoodOnceTheToolWindowIsGone)
{
    addPage(1, "Home", 0);
    open();
    w->move(123, 77);
    const QPoint place = w->geometry().topLeft();
    struct Case {
        const char* what;
        QToolButton* button;
        std::function<void(QWidget*)> close;
    };
    // VN Edit last: it makes the new page a free page, which has no Quick Links command.
    const Case cases[] = {
        {"the Url Manager", w->sbUrl, [](QWidget* d) { d->close(); }},
        {"the Quick Links editor", w->sbTmplt, [](QWidget* d) { static_cast<QDialog*>(d)->reject(); }},
        {"VN Edit", w->sbData,
         [](QWidget* d) {
             support::Scripted().PushAnswer(vcl::mrNo);
             d->close();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShowWatch watch(w);
        bool hidden = false;
        support::WhenModal close([&](QWidget* d) {
            hidden = !w->isVisible();
            k.close(d);
        });
        ASSERT_TRUE(k.button->isEnabled());
        k.button->click();
        EXPECT_TRUE(close.Ran());
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(watch.Beside, QStringList());
        EXPECT_EQ(w->geometry().topLeft(), place);
    }
}

} // namespace

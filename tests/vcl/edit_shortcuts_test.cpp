#include "vcl/edit_shortcuts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

// A window with a line edit, a text edit and a grid, and the four commands as actions that
// count how often they run. The actions carry the usual shortcuts, as a menu's would.
class EditShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        line = new QLineEdit(window.get());
        text = new QTextEdit(window.get());
        grid = new QTableWidget(2, 2, window.get());
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("cell")));
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(grid)})
            layout->addWidget(w);
        for (auto [name, keys] : {std::pair{"undo", "Ctrl+Z"}, {"cut", "Ctrl+X"}, {"copy", "Ctrl+C"}, {"paste", "Ctrl+V"},
                                  {"url", "Ctrl+U"}, {"end", "Ctrl+E"}, {"plain", "F5"}}) {
            auto* action = new QAction(QLatin1String(name), window.get());
            action->setShortcut(QKeySequence(QLatin1String(keys)));
            window->addAction(action);
            QObject::connect(action, &QAction::triggered, [this, name = std::string(name)] { ++runs[name]; });
            actions[name] = action;
        }
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void route(bool withPaste = true)
    {
        vcl::RouteEditShortcuts(window.get(), actions["undo"], actions["cut"], actions["copy"],
                                withPaste ? actions["paste"] : nullptr);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QTableWidget* grid = nullptr;
    std::map<std::string, QAction*> actions;
    std::map<std::string, int> runs;
};

TEST_F(EditShortcutsTest, EachKeyRunsItsCommandOnceWhateverHasTheFocus)
{
    route();
    grid->setCurrentCell(0, 0);
    grid->editItem(grid->item(0, 0));
    QWidget* gridEditor = QApplication::focusWidget();
    ASSERT_NE(gridEditor, grid);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(gridEditor));

    const std::pair<const char*, QWidget*> targets[] = {{"line edit", line}, {"text edit", text}, {"grid editor", gridEditor}};
    for (auto [what, target] : targets) {
        SCOPED_TRACE(what);
        target->setFocus();
        QTest::keyClicks(target, QStringLiteral("typed"));
        runs.clear();
        for (auto [name, key] : {std::pair{"undo", Qt::Key_Z}, {"cut", Qt::Key_X}, {"copy", Qt::Key_C}, {"paste", Qt::Key_V}})
            QTest::keyClick(target, key, Qt::ControlModifier);
        EXPECT_EQ(runs, (std::map<std::string, int>{{"copy", 1}, {"cut", 1}, {"paste", 1}, {"undo", 1}}));
    }
    // The box's own undo never ran: the typed text is all there.
    EXPECT_EQ(line->text(), QStringLiteral("typed"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("typed"));
}

TEST_F(EditShortcutsTest, ANullCommandLeavesTheKeyToTheBox)
{
    route(/*withPaste=*/false);
    window->removeAction(actions["paste"]); // nor does the window's own shortcut take it
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    line->setFocus();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text(), QStringLiteral("clip"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(runs["undo"], 1);
    EXPECT_EQ(line->text(), QStringLiteral("clip"));
}

TEST_F(EditShortcutsTest, ACommandThatIsOffRunsNotAndTheBoxKeepsItsText)
{
    route();
    actions["undo"]->setEnabled(false);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("typed"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(runs["undo"], 0);
    EXPECT_EQ(line->text(), QStringLiteral("typed"));
    // Other keys and other modifiers are the box's own.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line->selectedText(), QStringLiteral("typed"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs["undo"], 0);
}

// A line edit as the X11 key scheme makes it: it takes Ctrl+U (clear the line) and Ctrl+E (go
// to its end) for itself, ahead of the window's shortcuts.
class X11LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && own(*static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (own(*e) && e->key() == Qt::Key_U)
            clear();
        else if (own(*e))
            end(false);
        else
            QLineEdit::keyPressEvent(e);
    }

private:
    static bool own(const QKeyEvent& e)
    {
        return e.modifiers() == Qt::ControlModifier && (e.key() == Qt::Key_U || e.key() == Qt::Key_E);
    }
};

TEST_F(EditShortcutsTest, MenuKeysThatABoxAlsoBindsRunTheirCommands)
{
    auto* x11 = new X11LineEdit(window.get());
    window->layout()->addWidget(x11);
    x11->show();
    vcl::RouteMenuShortcuts(window.get(), {actions["url"], actions["end"], actions["plain"]});
    const std::pair<const char*, QWidget*> targets[] = {{"line edit", x11}, {"text edit", text}};
    for (auto [what, target] : targets) {
        SCOPED_TRACE(what);
        target->setFocus();
        QTest::keyClicks(target, QStringLiteral("typed"));
        QTest::keyClick(target, Qt::Key_Home);
        runs.clear();
        QTest::keyClick(target, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(runs, (std::map<std::string, int>{{"end", 1}, {"url", 1}}));
        // Typing goes on where the cursor stood: neither key reached the box.
        QTest::keyClicks(target, QStringLiteral("x"));
    }
    EXPECT_EQ(x11->text(), QStringLiteral("xtyped"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("xtyped"));
    // A shortcut without Ctrl is left to the window's own shortcut map.
    runs.clear();
    QTest::keyClick(x11, Qt::Key_F5);
    EXPECT_EQ(runs["plain"], 1);
}

TEST_F(EditShortcutsTest, AnotherWindowKeepsItsOwnKeys)
{
    route();
    QWidget other;
    auto* otherLine = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherLine->setFocus();
    QTest::keyClicks(otherLine, QStringLiteral("abc"));
    QTest::keyClick(otherLine, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(otherLine->text(), QString());
    EXPECT_EQ(runs["undo"], 0);

    // Once the routed window is gone, keys are never taken again.
    window.reset();
    QTest::keyClicks(otherLine, QStringLiteral("def"));
    QTest::keyClick(otherLine, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(otherLine->text(), QString());
}

} // namespace

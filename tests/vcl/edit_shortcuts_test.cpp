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
        for (auto [name, keys] : {std::pair{"undo", "Ctrl+Z"}, {"cut", "Ctrl+X"}, {"copy", "Ctrl+C"}, {"paste", "Ctrl+V"}})
            addCommand(name, keys);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void addCommand(const char* name, const char* keys)
    {
        auto* action = new QAction(QLatin1String(name), window.get());
        action->setShortcut(QKeySequence(QLatin1String(keys)));
        window->addAction(action);
        QObject::connect(action, &QAction::triggered, [this, name = std::string(name)] { ++runs[name]; });
        actions[name] = action;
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

namespace {

// A line edit with key bindings of its own, as the desktop gives line edits on X11: it claims
// Ctrl+E (end of line) and Ctrl+U (delete to the start of the line) before any shortcut.
class BoundLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && claims(*static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (claims(*e) && e->key() == Qt::Key_U)
            setText(text().mid(cursorPosition()));
        else if (claims(*e))
            end(false);
        else
            QLineEdit::keyPressEvent(e);
    }

private:
    static bool claims(const QKeyEvent& e)
    {
        return e.modifiers() == Qt::ControlModifier && (e.key() == Qt::Key_E || e.key() == Qt::Key_U);
    }
};

// The window's other Ctrl shortcuts (a menu's Ctrl+E, Ctrl+U) win over the box's own bindings,
// and a key whose command is off changes nothing in the box either.
TEST_F(EditShortcutsTest, TheWindowsOtherShortcutsWinOverTheBoxsOwnKeys)
{
    route();
    auto* bound = new BoundLineEdit(window.get());
    window->layout()->addWidget(bound);
    bound->show();
    addCommand("open", "Ctrl+E");
    addCommand("manager", "Ctrl+U");
    bound->setFocus();
    bound->setText(QStringLiteral("Page title"));
    bound->setCursorPosition(4);
    runs.clear();
    QTest::keyClick(bound, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(bound, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(runs, (std::map<std::string, int>{{"manager", 1}, {"open", 1}}));
    EXPECT_EQ(bound->text(), QStringLiteral("Page title"));
    EXPECT_EQ(bound->cursorPosition(), 4);

    actions["manager"]->setEnabled(false);
    QTest::keyClick(bound, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(runs["manager"], 1);
    EXPECT_EQ(bound->text(), QStringLiteral("Page title"));

    // A Ctrl key that no command of the window shows stays the box's own: the command hidden,
    // or taken off the window.
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "hidden");
        actions["open"]->setVisible(removed);
        if (removed)
            window->removeAction(actions["open"]);
        bound->setCursorPosition(4);
        QTest::keyClick(bound, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(bound->cursorPosition(), 10);
        EXPECT_EQ(runs["open"], 1);
    }
}

} // namespace

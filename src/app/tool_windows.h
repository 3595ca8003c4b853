#pragma once
// The tool windows that the main window opens live in the folders built on top of this one
// (links, pages); they register how to open themselves here when the program starts. A command
// whose window has not registered stays disabled.
#include <functional>
#include <optional>

#include <QStringList>

namespace app {

class TfrmMain;

struct TToolWindows {
    std::function<void(TfrmMain&)> ShowGenerate;
    // Renders the current page, a Quick Links page, as free-page macro text (Change type).
    std::function<void(TfrmMain&, QStringList&)> QuickLinksToMacroText;
    std::function<void(TfrmMain&)> ShowUrlManager;
    std::function<void(TfrmMain&)> ShowVnEdit;
    std::function<void(TfrmMain&)> ShowQuickLinks;
};

TToolWindows& ToolWindows();

// The page kinds of SIDE.DB's Edit field.
enum TPageKind { pkNew = 0, pkFree = 1, pkQuickLinks = 2 };

// Which page tools a kind offers. Transfer and Preview depend on the configured programs.
struct TPageToolStates {
    bool QuickLinks = false;
    bool VNEdit = false;
    bool Change = false;
    bool Generate = false;
    bool Transfer = false;
    bool Preview = false;
    bool NewCaption = false; // the caption reads "(new)" instead of the page title
};

// The states for a kind; none for a kind other than the three, which leaves the tools as they are.
std::optional<TPageToolStates> PageToolStates(int kind, bool ftpProgramExists, bool browserExists);

// Sets the main window's tool buttons and menu items for a page kind, as the data-change event
// does while browsing; a new page row applies pkNew through it itself.
void ApplyPageTools(TfrmMain& window, int kind);

} // namespace app

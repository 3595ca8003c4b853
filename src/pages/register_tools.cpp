/*
 * Fills the slots of app::ToolWindows() with lambdas, through which the main window opens the page
 * tools. RegisterTools has to run before a slot is called.
 */
#include "register_tools.h"

#include "generate_dialog.h"
#include "quick_links_editor.h"
#include "vn_edit.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "db/field.h"
#include "db/query.h"

namespace pages {

void RegisterTools()
{
    app::TToolWindows& tools = app::ToolWindows();
    tools.ShowGenerate = [](app::TfrmMain&) {
        // Centred on the screen, as a dialog without an owner window is.
        TdlgGen dialog;
        dialog.exec();
    };
    // The dialog is built but not executed here; it only turns the page on which qrySide stands
    // into lines.
    tools.QuickLinksToMacroText = [](app::TfrmMain& main, QStringList& lines) {
        TdlgGen dialog;
        dialog.QuickLinksToMacroText(main.qrySide->FieldByName(QStringLiteral("Id"))->AsInteger(), lines);
    };
    tools.ShowQuickLinks = [](app::TfrmMain&) { ShowQuickLinks(); };
    tools.ShowVnEdit = [](app::TfrmMain&) { ShowVnEdit(); };
}

} // namespace pages

/*
 * Installs the callbacks that open the Url Manager and its import and export dialogs; the export
 * callback reads the window's category filter at each call.
 */
#include "register_tools.h"

#include "export_dialog.h"
#include "import_dialog.h"
#include "url_manager.h"

#include "app/main_window.h"
#include "app/tool_windows.h"

namespace links {

void RegisterTools()
{
    app::ToolWindows().ShowUrlManager = [](app::TfrmMain&) {
        TfrmUrl window;
        window.exec();
    };
    UrlManagerDialogs().ShowImport = [](TfrmUrl& window) { TfrmImport::Execute(&window); };
    UrlManagerDialogs().ShowExport = [](TfrmUrl& window) { TdlgExport::Execute(ScopeOf(*window.ComboFilter), &window); };
}

} // namespace links

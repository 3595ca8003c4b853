#include "register_tools.h"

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
}

} // namespace links

#pragma once
// Makes the link tools of this folder known to the main window (app::ToolWindows()).
namespace links {

void RegisterTools();

} // namespace links

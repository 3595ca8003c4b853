#pragma once
// Makes the page tools of this folder known to the main window (app::ToolWindows()).
namespace pages {

void RegisterTools();

} // namespace pages

#pragma once
// The installer program: title "Install", help file Install.hlp, the backdrop as main form.

namespace install {

int RunInstaller(int argc, char** argv);

} // namespace install

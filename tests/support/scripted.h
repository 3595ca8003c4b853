#pragma once
// The dialogs' test double that the test main installs afresh for every test.
#include "vcl/scripted_dialogs.h"

namespace support {

vcl::ScriptedDialogs& Scripted();

} // namespace support

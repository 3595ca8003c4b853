#pragma once
// The display's number of colours as Windows reports it (the device capability NUMCOLORS).

namespace win {

// 2 to the power of the colour depth for palette displays (up to 8 bits per pixel), and -1 for
// deeper displays, which have no colour table.
int NumColors(int depth);

// NumColors of the primary screen's depth; -1 without a screen.
int DisplayNumColors();

} // namespace win

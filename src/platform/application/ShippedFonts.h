#pragma once

// The faces the window's fonts fall back on where the system lacks them: on a system with no such
// faces of its own, the ones shipped with the program are added, before the first window is made.
// Each system has its own file of this.
namespace shippedFonts {

void add();

} // namespace shippedFonts

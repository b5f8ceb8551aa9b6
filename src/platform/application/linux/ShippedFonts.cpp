#include "platform/application/ShippedFonts.h"

namespace shippedFonts {

// Debian's font packages, on which the program depends, install the stand-ins for the system.
void add() {}

} // namespace shippedFonts

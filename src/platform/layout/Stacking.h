#pragma once

#include "platform/layout/BuiltComponent.h"

// Controls with a system window of their own (panels, buttons, spin edits) lie above the labels
// and pictures of their parent, the later-created above the earlier.
void stackWindowedControls(const BuiltComponents &built);

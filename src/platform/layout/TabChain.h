#pragma once

#include "platform/layout/BuiltComponent.h"

// Chains the controls that take the focus by Tab in the order of their tab paths (a panel's
// controls where the panel stands), and gives the first of them the focus.
void chainTabs(BuiltComponents built);

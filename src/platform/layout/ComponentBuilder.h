#pragma once

#include "platform/layout/BuiltComponent.h"

#include <functional>
#include <span>

// Creates each component of a layout in order, with the form as owner, in its parent panel or
// the form's client area, at its box, with its settings, its object name and the form's
// reference to it; binds its event to the form's handler. An error a handler raises is reported
// where the event was delivered, and `afterEvent` runs after every delivered event.
BuiltComponents buildComponents(TForm &form, std::span<const Component> components,
                                std::function<void()> afterEvent);

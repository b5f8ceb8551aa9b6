#pragma once

#include "platform/layout/FormLayout.h"

#include <span>

// Builds the form from its layout: the window's settings first, then each component in order,
// created with the form as owner, placed in its parent, given its settings and bound to its
// handler. Loading ends by adapting the layout to the screen's density, sizing the labels,
// stacking the controls, telling assistive technology what the controls do not show, and
// chaining the tab order.
void loadForm(TForm &form, const FormSettings &settings, std::span<const Component> components);

#pragma once

#include "platform/layout/FormLayout.h"

#include <vector>

// A component as loading made it: its row in the layout, the object made from it, and the tab
// orders from the window down to it, by which the tab chain is sorted.
struct BuiltComponent {
    const Component *component;
    QObject *object;
    std::vector<int> tabPath;
};
using BuiltComponents = std::vector<BuiltComponent>;

// The built object named `name` in the layout, or none for an empty name or no such component.
QObject *findBuilt(const BuiltComponents &built, const char *name);
// The built object that children name by `key` as their parent: its name, but for the one
// unnamed panel.
QObject *findBuiltByKey(const BuiltComponents &built, const char *key);

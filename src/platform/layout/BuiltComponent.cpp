/*
 * Linear lookups over the built components, where the first match in layout order wins and null
 * means none.
 */
#include "platform/layout/BuiltComponent.h"

#include <cstring>

QObject *findBuilt(const BuiltComponents &built, const char *name) {
    // Without this, an empty name would match the first unnamed component.
    if (*name == '\0')
        return nullptr;
    for (const BuiltComponent &item : built)
        if (std::strcmp(item.component->name, name) == 0)
            return item.object;
    return nullptr;
}

QObject *findBuiltByKey(const BuiltComponents &built, const char *key) {
    for (const BuiltComponent &item : built)
        if (std::strcmp(item.component->key, key) == 0)
            return item.object;
    return nullptr;
}

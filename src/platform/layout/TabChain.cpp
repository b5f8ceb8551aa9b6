/*
 * Sorts its own copy of the built list by tab path, so the caller's order is untouched, and links
 * each widget that takes Tab to the one before it.
 */
#include "platform/layout/TabChain.h"

#include <QWidget>

#include <algorithm>

void chainTabs(BuiltComponents built) {
    std::vector<QWidget *> chain;
    // Stable, so that components with equal paths keep their list order.
    std::stable_sort(
        built.begin(), built.end(),
        [](const BuiltComponent &a, const BuiltComponent &b) { return a.tabPath < b.tabPath; });
    for (const BuiltComponent &item : built) {
        auto *widget = qobject_cast<QWidget *>(item.object);
        if (widget && (widget->focusPolicy() & Qt::TabFocus))
            chain.push_back(widget);
    }
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    if (!chain.empty())
        chain.front()->setFocus(Qt::OtherFocusReason);
}

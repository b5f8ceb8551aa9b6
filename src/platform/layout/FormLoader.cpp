/*
 * Turns a layout table into a live form in a fixed order: the window's settings, the components,
 * then passes over the built list. The later passes read what the earlier ones left in the
 * widgets, so their order matters.
 */
#include "platform/layout/FormLoader.h"

#include "platform/accessibility/AccessibleFactory.h"
#include "platform/accessibility/FormStatus.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TLabel.h"
#include "platform/layout/AccessibilityWiring.h"
#include "platform/layout/ComponentBuilder.h"
#include "platform/layout/DensityRule.h"
#include "platform/layout/Stacking.h"
#include "platform/layout/TabChain.h"

void loadForm(TForm &form, const FormSettings &settings, std::span<const Component> components) {
    // Before any control is made: Qt keeps the first accessible interface it finds for an object.
    installAccessibleFactory();
    form.setWindowTitle(QString::fromUtf8(settings.caption));
    form.setDesignedFrame(settings.outerFrame);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, settings.colour);
    form.setPalette(palette);
    form.setFont(settings.font->toQFont());
    if (settings.onCreate)
        form.setOnCreate(
            [&form, handler = settings.onCreate](QObject *sender) { handler(form, sender); });

    // The status line reads again what each delivered event changed.
    FormStatus *status = makeFormStatus(form, settings.status);
    // The callback holds a bare pointer, so the status is made before the first component and must
    // live as long as events can be delivered.
    const BuiltComponents built =
        buildComponents(form, components, [status] { status->refresh(); });

    // Comes before the labels are sized, because it may change their fonts and set their boxes;
    // sizes taken earlier would be overwritten.
    applyDensityRule(form, settings, built);
    for (const BuiltComponent &item : built)
        if (auto *label = qobject_cast<TLabel *>(item.object))
            label->autoSize();
    stackWindowedControls(built);
    describeForAssistiveTechnology(built, settings, *status);
    chainTabs(built);
    form.fitExtentToControls();
}

#pragma once

#include "platform/layout/BuiltComponent.h"

class FormStatus;

// The form's status line for assistive technology, speaking the layout's words.
FormStatus *makeFormStatus(TForm &form, const StatusWords &words);

// Tells assistive technology what the controls do not show: the words for the components that
// have no text of their own, which control each label is the caption of, and the timers the
// status line reads.
void describeForAssistiveTechnology(const BuiltComponents &built, const FormSettings &settings,
                                    FormStatus &status);

#pragma once

class QKeyEvent;

// What the spin edit does with a key pressed in its field: the Up and Down keys step the value;
// of the keys that type text, only digits, signs, the decimal separator and control characters
// other than Enter are let through, the rest are refused.
enum class SpinKey { Pass, StepUp, StepDown, Refuse };
SpinKey judgeSpinKey(const QKeyEvent *key);

#pragma once

// A notification shown in the accessibility tree (the status line's news of a new sentence) is
// also raised as a UI Automation notification, which Windows screen readers speak wherever the
// focus is; Qt's bridge to UI Automation passes on no such news. Where the system has no such
// notifications (before Windows 10 1709, or Wine 8) nothing more is told.
namespace uiaNotices {

// Puts the notices in front of whatever Qt hands its accessibility events to; once is enough.
void install();

} // namespace uiaNotices

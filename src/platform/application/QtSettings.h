#pragma once

// What the program tells Qt before Qt starts: it reads these in the application object's
// constructor, so they are made just before it.
namespace qtSettings {

// Environment settings for Qt's X platform and event loop, each only where the user has not
// made that choice already.
void chooseEnvironment();

// One pooled worker thread for Qt's painting, kept for the program's life once made.
void keepPooledThreads();

// Whole device pixel ratios only, so that the form's own density rule gets what lies beyond.
void wholeDevicePixelRatios();

} // namespace qtSettings

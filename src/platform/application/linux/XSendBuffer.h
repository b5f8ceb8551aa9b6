#pragma once

// Sizes the send buffer of the X connection for the largest frame a window can send on the
// display at its scale (a whole screen's pixels), as far as the system allows. A frame that does
// not fit makes libxcb wait for the server to read the rest, so every change of a large picture
// (at 200 % the device disc alone is about 59 KB) would wake the program twice. Does nothing
// without an X connection.
void sizeXSendBufferForFrames();

#pragma once

namespace zeph {

/// The line a program prints, on the diagnostics stream, when it is to open a window and no
/// display answers.
extern const char* const kNoDisplayMessage;

/// Whether a window can be opened: the display server that DISPLAY names accepts a connection.
/// The graphics library ends the whole process when it cannot reach one, so a program asks
/// first. Any thread; opens and closes a connection of its own.
bool displayAvailable();

/// displayAvailable(); when false, prints kNoDisplayMessage as one line on diagnostics(). A
/// program that opens a window calls it first and ends with exit code 1 when it is false; a
/// program's --help and --version, and anything it does without a window, do not call it.
bool checkDisplayForWindow();

} // namespace zeph

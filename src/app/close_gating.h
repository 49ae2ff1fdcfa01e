#pragma once

#include "app/app.h"

namespace kelmiro::app {

// The before-close hook: true keeps the window open. While `cannotClose` is set, a close
// request sends the event "quit" to the view and returns true; when the view does not
// acknowledge within one second, the program quits by itself ("forced quit").
bool QuitApp(App& app);

// Releases whatever waits on the close gating (the waiter, a blocked acknowledgement); called
// when the window has closed.
void endCloseGating(App& app);

// Bound operations.
void ReportQuitEvent(App& app);
void AllowClose(App& app);

}  // namespace kelmiro::app

#pragma once

#include "app/app.h"

namespace kelmiro::app {

// The before-close hook: true keeps the window open. While `cannotClose` is set, a close
// request sends the event "quit" to the view and returns true; when the view does not
// acknowledge within one second, the program quits by itself ("forced quit").
bool QuitApp(App& app);

// Releases the close gating's waiter; called when the window has closed.
void endCloseGating(App& app);

// Bound operations.
// The view's acknowledgement of the quit event: taken by the waiting close request, ignored when
// none waits or one was given already. Returns at once.
void ReportQuitEvent(App& app);
void AllowClose(App& app);

}  // namespace kelmiro::app

#pragma once

#include "app/app.h"
#include "shell/router.h"

namespace kelmiro::shell {

// The routes of the application's own data, beside its bound operations: GET /blob/clear and
// GET /blob/<identifier> (the playback blobs), GET /stream/<name> (one batch of an analysis
// stream), POST /waveform (a waveform tile) and GET /sts/<frame> (the short-time spectrum). The
// routes keep the application's streams alive and use `app` for as long as the router serves them.
void serveAppRoutes(Router& router, app::App& app);

}  // namespace kelmiro::shell

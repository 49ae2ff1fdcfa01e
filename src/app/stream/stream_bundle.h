#pragma once

#include <memory>

#include "app/stream/analysis_stream.h"
#include "app/stream/blob_stream.h"
#include "shell/router.h"

namespace kelmiro::app::stream {

// The streams the analyses fill and the view drains, and the playback blob store (served at
// "/blob/<identifier>" and "/blob/clear").
struct StreamBundle {
  BlobStream Blob;
  AnalysisStream NSPC{"/stream/nspc"};
  AnalysisStream WSPC{"/stream/wspc"};
  AnalysisStream Power{"/stream/power"};
  AnalysisStream FZero{"/stream/fzero"};
  AnalysisStream Formant{"/stream/formant"};
};

// With no router: a new bundle with no routes. With a router: the router's one bundle, created
// with its routes by the first call (also when calls overlap); later calls return it again and
// register nothing. The routes keep the bundle alive as long as the router serves them.
std::shared_ptr<StreamBundle> GetStreamBundle(shell::Router* router);

}  // namespace kelmiro::app::stream

#pragma once

#include "app/stream/analysis_stream.h"
#include "app/stream/blob_stream.h"

namespace kelmiro::app::stream {

// The streams the analyses fill and the view drains, and the playback blob store; the shell serves
// them.
struct StreamBundle {
  BlobStream Blob;
  AnalysisStream NSPC{"/stream/nspc"};
  AnalysisStream WSPC{"/stream/wspc"};
  AnalysisStream Power{"/stream/power"};
  AnalysisStream FZero{"/stream/fzero"};
  AnalysisStream Formant{"/stream/formant"};
};

}  // namespace kelmiro::app::stream

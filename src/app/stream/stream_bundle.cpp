#include "app/stream/stream_bundle.h"

#include <map>
#include <mutex>

namespace kelmiro::app::stream {

std::shared_ptr<StreamBundle> GetStreamBundle(shell::Router* router) {
  if (!router) return std::make_shared<StreamBundle>();

  // One bundle per router; the process has one router. Tests start several servers in one
  // process, one after another, so the bundle is not a single process-wide object.
  static std::mutex mutex;  // guards bundles
  static std::map<shell::Router*, std::weak_ptr<StreamBundle>> bundles;
  std::lock_guard lock(mutex);
  if (auto existing = bundles[router].lock()) return existing;

  auto bundle = std::make_shared<StreamBundle>();
  bundle->Blob.setHandler(*router, "/blob", bundle);
  for (AnalysisStream* stream :
       {&bundle->NSPC, &bundle->WSPC, &bundle->Power, &bundle->FZero, &bundle->Formant}) {
    stream->setHandler(*router, bundle);
  }
  bundles[router] = bundle;
  return bundle;
}

}  // namespace kelmiro::app::stream

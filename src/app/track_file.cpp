/*
 * Exports and imports the F0 and formant tracks of an open file's channels as text files. Both
 * exports go through exportTrack: the path is resolved, the analysed track opened, and under the
 * channel's cacheMutex the analysis fills the channel's cache and the text is rendered from it;
 * only then is the file written. The imports take the record's shared lock for the pan, read the
 * text lines, parse them with readFZeros or readFormants and refill the caches under their
 * cacheMutex. A read error from the text is returned only after the lines read before it have been
 * stored.
 */
#include "app/track_file.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "app/dsp/frame_records.h"
#include "app/formant.h"
#include "app/fzero.h"
#include "app/stream/stream_bundle.h"
#include "app/track_text.h"
#include "util/file_io.h"
#include "util/path_text.h"

namespace kelmiro::app {
namespace {

// What the exports share: the analysed track, then, with its channel's cacheMutex held,
// text(track) analyses the channel and writes its frames out; the file is created or truncated
// only once that has succeeded.
template <class Text>
Status exportTrack(App& app, const std::string& key, const std::string& textPath, int pan,
                   Text&& text) {
  // The path is converted first, so a bad path fails before any analysis runs.
  const auto filePath = util::systemPath(textPath);
  if (!filePath) return std::unexpected(filePath.error());
  auto track = openAnalysedTrack(app, key, pan);
  if (!track) return std::unexpected(track.error());
  Result<std::string> written;
  {
    // The cache lock is held only while `text` runs; it is released before the file is written.
    std::lock_guard cacheLock(track->channel->cacheMutex);
    written = text(*track);
  }
  // Returning here keeps an existing file untouched when the analysis or rendering fails.
  if (!written) return std::unexpected(written.error());
  return util::writeWholeFile(*filePath, *written);
}

}  // namespace

Status ExportFZeroFile(App& app, const std::string& key, const std::string& textPath,
                       const FZeroSetting& setting, int pan) {
  return exportTrack(app, key, textPath, pan, [&](AnalysedTrack& track) -> Result<std::string> {
    const Analysis& analysis = *track.record;
    plot::FZeroExporter exporter;
    if (auto done = processFZero(app.streamBundle->FZero, analysis, *track.samples, 0,
                                 track.channel->fzeroCache, exporter, setting);
        !done) {
      return std::unexpected(done.error());
    }
    // The count comes from the left channel's full length: 44100 samples at 44100 Hz with a 10 ms
    // shift give ceil(44100 / 441) = 100 lines.
    const int64_t count = framesOf(analysis.leftCh->allSamps->GetLen(),
                                   analysis.customWavFormat.SampleRate, setting.ShiftMSec);
    return writeFZeros(count, track.channel->fzeroCache, setting.ShiftMSec);
  });
}

Result<double> ImportFZeroFile(App& app, const std::string& key, const std::string& textPath,
                               int pan) {
  // Both channels are replaced whatever the pan; it is only checked.
  auto opened = lockSharedForPan(app, key, pan);
  if (!opened) return std::unexpected(opened.error());
  Analysis& analysis = *opened->record;
  // The text is read while the record's shared lock is held.
  auto text = readTextLines(textPath);
  if (!text) return std::unexpected(text.error());

  // readFZeros checks the line count and the shift, so a bad file returns here with the caches
  // unchanged.
  auto read = readFZeros(*text);
  if (!read) return std::unexpected(read.error());
  const int64_t stride = read->twoChannels ? 2 : 1;

  ChannelData& left = *analysis.leftCh;
  // On a one-channel file right stays null, so `store` drops the odd lines of a two-channel text.
  ChannelData* right = analysis.customWavFormat.NumChannels == 2 ? analysis.rightCh.get() : nullptr;
  std::unique_lock leftLock(left.cacheMutex, std::defer_lock);
  std::unique_lock<std::mutex> rightLock;
  if (right) {
    rightLock = std::unique_lock(right->cacheMutex, std::defer_lock);
    // std::lock takes both cache mutexes together, so no deadlock arises, whatever order other
    // code uses.
    std::lock(leftLock, rightLock);
  } else {
    leftLock.lock();
  }
  // The caches are cleared only after the text has passed readFZeros' checks.
  left.fzeroCache.clear();
  if (right) right->fzeroCache.clear();
  int64_t i = 0;
  // `i` counts every line, dropped ones included, and is the position the padding continues from.
  const auto store = [&](dsp::FZero frame) {
    if (i % stride == 0) {
      left.fzeroCache[i / stride] = frame;
    } else if (right) {
      right->fzeroCache[i / stride] = frame;
    }
    ++i;
  };
  for (const dsp::FZero& frame : read->frames) store(frame);
  // A line that does not parse ends the import with the frames before it kept and no padding
  // added.
  if (read->stop) return std::unexpected(*read->stop);
  const double fs = analysis.customWavFormat.SampleRate;
  // For a one-channel file of 44100 samples at 44100 Hz with a 10 ms shift, total is 100; an
  // 80-line text gets keys 80 to 99 filled with -1 and type 0.
  const double total =
      std::ceil(static_cast<double>(left.allSamps->GetLen()) / fs / (read->shift / 1000));
  while (static_cast<double>(i) < total) store({.Frequency = -1, .UVType = 0});
  // The read error comes last, after the lines before it have been stored and padded.
  if (text->readError) return std::unexpected(*text->readError);
  return read->shift;
}

Status ExportFormantFile(App& app, const std::string& key, const std::string& textPath,
                         const FormantSetting& setting, int pan) {
  return exportTrack(app, key, textPath, pan, [&](AnalysedTrack& track) -> Result<std::string> {
    const Analysis& analysis = *track.record;
    plot::FormantExporter exporter;
    if (auto done = processFormant(app.streamBundle->Formant, analysis, *track.samples, 0,
                                   track.channel->fsetCache, exporter, setting);
        !done) {
      return std::unexpected(done.error());
    }
    const int64_t count =
        framesOf(track.samples->GetLen(), analysis.customWavFormat.SampleRate, setting.ShiftMSec);
    return writeFormants(count, track.channel->fsetCache, setting.ShiftMSec);
  });
}

Result<double> ImportFormantFile(App& app, const std::string& key, const std::string& textPath,
                                 int pan) {
  auto opened = lockSharedForPan(app, key, pan);
  if (!opened) return std::unexpected(opened.error());
  auto channel = getFSetCache(*opened->record, opened->pan);
  if (!channel) return std::unexpected(channel.error());
  auto text = readTextLines(textPath);
  if (!text) return std::unexpected(text.error());
  // The cache is locked only after the pan, the channel and the file have all been resolved.
  std::lock_guard cacheLock((*channel)->cacheMutex);
  auto shift = readFormants(text->lines, (*channel)->fsetCache);
  // readFormants empties the cache once the header is good, so a parse error after that leaves it
  // partly filled.
  if (!shift) return shift;
  if (text->readError) return std::unexpected(*text->readError);
  return shift;
}

}  // namespace kelmiro::app

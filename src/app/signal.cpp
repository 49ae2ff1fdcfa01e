#include "app/signal.h"

#include "app/dsp/waves.h"
#include "app/edit_history.h"
#include "app/encoder.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {

Status GenerateSignal(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                      double durationMSec, double amplitudeDb, double frequencyHz,
                      const std::string& kind, int pan) {
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto target = editTarget(**record, pan);
  if (!target) return std::unexpected(target.error());
  if (auto checked = checkRange(*target, startFrm, endFrm, kSampleRangeMessage); !checked) {
    return checked;
  }
  const util::CustomWavFormat& format = (*record)->customWavFormat;
  const double fs = format.SampleRate;
  // A negative length has no signal to make, and would make the entry undo the wrong frames; a
  // file longer than a WAV file can hold could not be saved (and 1e308 ms cannot be allocated).
  const auto kept =
      static_cast<double>((*record)->leftCh->allSamps->GetLen() - (endFrm - startFrm));
  if (!(durationMSec >= 0) ||
      !(durationMSec * fs / 1000 <= static_cast<double>(maxWavFrames(format)) - kept)) {
    return fail(util::formatMessage("error: invalid value: duration %v msec;", durationMSec));
  }
  // A periodic wave needs a period; the view asks no frequency for noise and pauses.
  const dsp::Wave wave = dsp::waveOf(kind);
  if (wave != dsp::Wave::Noise && wave != dsp::Wave::Pause && !(frequencyHz > 0)) {
    return fail(util::formatMessage("error: invalid value: frequency %v Hz;", frequencyHz));
  }
  const int64_t count = util::roundFrames(durationMSec * fs / 1000);
  auto signal = dsp::CalcSignal(format.IsFloatAudio(), static_cast<int>(format.InternalBits), count,
                                wave, fs, frequencyHz, amplitudeDb);
  if (!signal) return std::unexpected(signal.error());
  replaceRange(**record, *target, startFrm, endFrm, Insertion{signal->get(), signal->get()}, count);
  return {};
}

}  // namespace kelmiro::app

/*
 * Builds the F0 and formant settings for analysis tests: each starts from app::defaultSetting and
 * overrides its analysis range, frame shift, level or display bounds.
 */
#include "support/analysis_settings.h"

namespace kelmiro::testing {

app::FZeroSetting fzeroSetting() {
  auto s = app::defaultSetting<app::FZeroSetting>();
  s.AnaMinHz = 85;
  s.AnaMaxHz = 450;
  s.ShiftMSec = 10;
  s.DataLevel = 50;
  s.DispMinHz = 0;
  s.DispMaxHz = 500;
  s.ShowVoice = true;
  s.ShowUNVoice = true;
  return s;
}

app::FormantSetting formantSetting() {
  auto s = app::defaultSetting<app::FormantSetting>();
  s.DispMinHz = 0;
  s.DispMaxHz = 5000;
  return s;
}

}  // namespace kelmiro::testing

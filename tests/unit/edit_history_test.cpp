#include <gtest/gtest.h>

#include "app/edit_history.h"

namespace kelmiro::app {
namespace {

// An entry left from before a change of the file's length it does not know about (a sampling
// rate conversion keeps no entry, but a stale one must still never be applied in part).
TEST(Restore, RefusesAnEntryThatNoLongerFitsItsChannel) {
  Analysis analysis;
  analysis.customWavFormat.NumChannels = 2;
  for (auto* channel : {&analysis.leftCh, &analysis.rightCh}) {
    *channel = std::make_unique<ChannelData>();
    (*channel)->allSamps = std::move(*samples::CreateSamples(false, 16, 10));
    (*channel)->allSamps->AppendFrom16Bit(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
  // It fits the left channel but not the right one, which has become shorter.
  analysis.rightCh->allSamps->Delete(6, 10);
  analysis.editHistory.push_back(EditData{
      .leftPreRewriteSamps = analysis.leftCh->allSamps->CloneRange(0, 2),
      .rightPreRewriteSamps = analysis.rightCh->allSamps->CloneRange(0, 2),
      .startFrm = 5,
      .insertedSampsSize = 3,
      .pan = 0,
  });
  const auto restored = Restore(analysis);
  ASSERT_FALSE(restored.has_value());
  EXPECT_EQ(restored.error().text,
            "error: the edit to undo no longer fits the audio: start frame 5; end frame 8; "
            "length 6;");
  EXPECT_EQ(analysis.leftCh->allSamps->GetLen(), 10);
  EXPECT_EQ(analysis.rightCh->allSamps->GetLen(), 6);
  EXPECT_EQ(analysis.editHistory.size(), 1u);
}

}  // namespace
}  // namespace kelmiro::app

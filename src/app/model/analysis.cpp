/*
 * Keeps an open file's two channels equally long after an edit, either trimming trailing zero
 * padding from the longer channel or appending zeros to the shorter, and keeps each channel's
 * zeroPadding count in step with its samples.
 */
#include "app/model/analysis.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kelmiro::app {

Status Analysis::adjustWithZeroPadding() {
  if (!leftCh) return fail("error: left channel does not exist");
  if (!rightCh) return fail("error: right channel does not exist");
  const int64_t a = leftCh->allSamps->GetLen();
  const int64_t b = rightCh->allSamps->GetLen();
  if (a == b) return {};
  const int64_t c = std::abs(a - b);
  const ChannelData& longer = a > b ? *leftCh : *rightCh;
  // Example: left has 100 samples with 30 of padding, right has 80. Then c is 20 and left's
  // padding covers it, so 20 zeros are removed from left. With only 10 of padding, right gets 20
  // zeros instead.
  if (longer.zeroPadding >= c) {
    deleteZeroPadding(c);
  } else {
    addZeroPadding();
  }
  return {};
}

void Analysis::addZeroPadding() {
  if (!leftCh || !rightCh) return;
  const int64_t a = leftCh->allSamps->GetLen();
  const int64_t b = rightCh->allSamps->GetLen();
  ChannelData& shorter = a < b ? *leftCh : *rightCh;
  const int64_t c = std::abs(a - b);
  shorter.allSamps->AppendFrom16Bit(std::vector<double>(static_cast<size_t>(c), 0.0));
  shorter.zeroPadding += c;
}

void Analysis::deleteZeroPadding(int64_t count) {
  if (!leftCh || !rightCh) return;
  ChannelData& longer =
      leftCh->allSamps->GetLen() > rightCh->allSamps->GetLen() ? *leftCh : *rightCh;
  const int64_t length = longer.allSamps->GetLen();
  longer.allSamps->Delete(length - count, length);
  longer.zeroPadding -= count;
  // Padding that both channels still hold is trimmed from both equally, which leaves their lengths
  // equal.
  const int64_t common = std::min(leftCh->zeroPadding, rightCh->zeroPadding);
  if (common > 0) {
    for (ChannelData* channel : {leftCh.get(), rightCh.get()}) {
      const int64_t len = channel->allSamps->GetLen();
      channel->allSamps->Delete(len - common, len);
      channel->zeroPadding -= common;
    }
  }
}

}  // namespace kelmiro::app

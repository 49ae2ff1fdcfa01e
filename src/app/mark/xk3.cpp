/*
 * Reads and writes XK3 mark files. Each file is a little-endian header, then group records, then
 * mark records. Every record opens with a body-size word and ends with a Shift JIS label behind a
 * 16-bit length. Reading moves one ByteReader through readHeaderForXK3, the audio check and the
 * two record readers in that order, since each position follows from what was read before. Writing
 * builds the whole file in one string: WriteMarkFileForXK3 checks that the counts fit 32 bits,
 * then the header, groups and marks append to it in turn, and any failure returns the error
 * instead of the string.
 */
#include "app/mark/xk3.h"

#include <array>
#include <limits>

#include "util/bytes.h"
#include "util/text_encoding.h"
#include "util/text_format.h"

namespace kelmiro::app::mark {
namespace {

// The pan codes of a mark record: the file does not store the pan value itself.
constexpr int16_t kPanCodeLeft = 1;
constexpr int16_t kPanCodeRight = 2;

// Code 1 becomes -1 and code 2 becomes 1. Any other code, 0 included, passes through as its own
// value, so a stored 5 reads back as pan 5.
int64_t panFromCode(int16_t code) {
  if (code == kPanCodeLeft) return -1;
  if (code == kPanCodeRight) return 1;
  return code;
}

// The inverse holds only for -1 and 1. Pan -1 writes 1, pan 1 writes 2, and every other pan writes
// 0, so a pan of 5 read from a file saves back as 0.
int64_t panCode(int64_t pan) {
  if (pan == -1) return kPanCodeLeft;
  if (pan == 1) return kPanCodeRight;
  return 0;
}

// What the body-size words count: the fixed fields between them and the label length.
constexpr uint32_t kHeaderBodySize = 16;
// Each size counts the fixed fields after the body-size word and before the label length. For a
// group that is ColorID 4 + visible 1 = 5. For the header it is groupCount 4 + markCount 4 +
// channels 2 + rate 4 + bits 2 = 16.
constexpr int64_t kGroupBodySize = 5;
// Frame 4 + LenFrm 4 + pan code 2 + lock 2 + GroupID 4 = 16.
constexpr int64_t kMarkBodySize = 16;

// A value paired with the bit width it is written in. convertFields fails when the value does not
// fit that width.
struct Field {
  int64_t value;
  int bits;
};

// The little-endian bytes of each field, or the first field that does not fit its width.
template <size_t N>
Result<std::array<std::string, N>> convertFields(const Field (&fields)[N]) {
  std::array<std::string, N> out;
  for (size_t i = 0; i < N; ++i) {
    auto bytes = util::Int2byte(fields[i].value, fields[i].bits, true);
    if (!bytes) return std::unexpected(bytes.error());
    out[i] = std::move(*bytes);
  }
  return out;
}

// A label as Shift JIS bytes after their 16-bit length.
Result<std::string> convertLabel(const std::string& label) {
  auto bytes = util::ConvertUTF8StrToShiftJSBytes(label);
  if (!bytes) return std::unexpected(bytes.error());
  // The length passes the same 16-bit width check, so a label whose Shift JIS form is too long for
  // 16 bits fails the whole save.
  auto length = util::Int2byte(static_cast<int64_t>(bytes->size()), 16, true);
  if (!length) return std::unexpected(length.error());
  return *length + *bytes;
}

}  // namespace

Result<XK3Header> readHeaderForXK3(ByteReader& reader) {
  auto version = readMagicAndVersion(reader);
  if (!version) return std::unexpected(version.error());
  if (*version > kXK3Version) return fail("error: unsupported version");
  // Together with the check above, only 0x00010000 itself passes. A larger word is unsupported,
  // and a smaller one, such as XMK's 1 or XK2's 2, has a high half of 0.
  if (*version >> 16 != 1) return fail("error: this mark file is not compatible");

  // The body size (first word) is ignored: the layout is fixed.
  uint8_t fields[22];
  // Body size at 0, group count at 4, mark count at 8, channels at 12, sample rate at 14, bits at
  // 18 and the comment length at 20.
  if (auto read = reader.read(fields, sizeof fields); !read) return std::unexpected(read.error());
  XK3Header header{
      .groupCount = util::readU32(fields + 4),
      .markCount = util::readU32(fields + 8),
      .audio = {.NumChannels = util::readU16(fields + 12),
                .SampleRate = util::readU32(fields + 14),
                .BitsPerSample = util::readU16(fields + 18)},
  };
  // The comment sits between the fixed fields and the first group record, so it must be consumed
  // here for the groups to start at the right byte.
  auto comment = readLabel(reader, util::readU16(fields + 20));
  if (!comment) return std::unexpected(comment.error());
  header.comment = std::move(*comment);
  return header;
}

// Records are appended as they are read, never reserved by the count: a damaged header may
// claim four billion of them, and the end of the file must be what stops the read.
Result<std::vector<MarkGroup>> readMarkGroupsForXK3(ByteReader& reader, uint32_t count) {
  std::vector<MarkGroup> groups;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t fields[11];  // body size, ColorID, visible, label length
    if (auto read = reader.read(fields, sizeof fields); !read) {
      return std::unexpected(read.error());
    }
    // The label length is 16 bits at offset 9, right after the one visible byte, unlike the
    // one-byte length of XMK and XK2.
    auto label = readLabel(reader, util::readU16(fields + 9));
    if (!label) return std::unexpected(label.error());
    groups.push_back({.IsVisible = fields[8] == 1,
                      .Label = std::move(*label),
                      .ColorID = static_cast<int64_t>(util::readU32(fields + 4))});
  }
  return groups;
}

Result<std::vector<Mark>> readMarksForXK3(ByteReader& reader, uint32_t count) {
  std::vector<Mark> marks;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t fields[22];  // body size, Frame, LenFrm, pan code, locked, GroupID, label length
    if (auto read = reader.read(fields, sizeof fields); !read) {
      return std::unexpected(read.error());
    }
    auto label = readLabel(reader, util::readU16(fields + 20));
    if (!label) return std::unexpected(label.error());
    // The pan code passes through panFromCode, and the lock counts only when its word equals 1,
    // mirroring how writeMarksForXK3 encodes them.
    marks.push_back({.Frame = static_cast<int64_t>(util::readU32(fields + 4)),
                     .LenFrm = static_cast<int64_t>(util::readU32(fields + 8)),
                     .Label = std::move(*label),
                     .Pan = panFromCode(readI16(fields + 12)),
                     .IsLocked = util::readU16(fields + 14) == 1,
                     .GroupID = static_cast<int64_t>(util::readU32(fields + 16))});
  }
  return marks;
}

Result<MarkFileData> ReadMarkFileForXK3(const util::ByteSource& file, uint16_t numChannels,
                                        uint32_t sampleRate, uint16_t bitsPerSample) {
  ByteReader reader(file);
  auto header = readHeaderForXK3(reader);
  if (!header) return std::unexpected(header.error());
  const AudioKey open{numChannels, sampleRate, bitsPerSample};
  if (auto same = checkSameAudio(header->audio, open); !same) {
    return std::unexpected(same.error());
  }
  auto groups = readMarkGroupsForXK3(reader, header->groupCount);
  if (!groups) return std::unexpected(groups.error());
  auto marks = readMarksForXK3(reader, header->markCount);
  if (!marks) return std::unexpected(marks.error());
  return MarkFileData{std::move(*groups), std::move(*marks)};
}

Status writeHeaderForXK3(std::string& out, uint32_t groupCount, uint32_t markCount,
                         uint32_t sampleRate, uint16_t numChannels, uint16_t bitsPerSample,
                         const std::string& comment) {
  auto commentBytes = util::ConvertUTF8StrToShiftJSBytes(comment);
  if (!commentBytes) return std::unexpected(commentBytes.error());
  // Fields go in the order readHeaderForXK3 expects, with channels before sample rate even though
  // the parameters list sample rate first. The magic is appended as a C string, so only its four
  // characters are written.
  out += kMarkFileMagic;
  out += util::Any2bytes(kXK3Version, true);
  out += util::Any2bytes(kHeaderBodySize, true);
  out += util::Any2bytes(groupCount, true);
  out += util::Any2bytes(markCount, true);
  out += util::Any2bytes(numChannels, true);
  out += util::Any2bytes(sampleRate, true);
  out += util::Any2bytes(bitsPerSample, true);
  // The comment is always empty, so its length is 0 and no comment bytes follow.
  out += util::Any2bytes(uint16_t{0}, true);
  return {};
}

Status writeMarkGroupsForXK3(std::string& out, const std::vector<MarkGroup>& groups) {
  for (const auto& group : groups) {
    auto fields = convertFields({{group.ColorID, 32}, {kGroupBodySize, 32}});
    if (!fields) return std::unexpected(fields.error());
    auto label = convertLabel(group.Label);
    if (!label) return std::unexpected(label.error());
    // The bindings follow the conversion order, where the body size comes second. The writes below
    // put the body size first, as the record layout requires.
    const auto& [colorID, bodySize] = *fields;
    out += bodySize;
    out += colorID;
    // Visibility is one byte, 1 or 0, matching the fields[8] == 1 test on reading.
    out += static_cast<char>(group.IsVisible ? 1 : 0);
    out += *label;
  }
  return {};
}

Status writeMarksForXK3(std::string& out, const std::vector<Mark>& marks) {
  for (const auto& mark : marks) {
    // Every field and the label are converted before anything for this record is appended. A value
    // that does not fit therefore never leaves half a record in `out`.
    auto fields = convertFields({{mark.Frame, 32},
                                 {mark.LenFrm, 32},
                                 {panCode(mark.Pan), 16},
                                 {mark.IsLocked ? 1 : 0, 16},
                                 {mark.GroupID, 32},
                                 {kMarkBodySize, 32}});
    if (!fields) return std::unexpected(fields.error());
    auto label = convertLabel(mark.Label);
    if (!label) return std::unexpected(label.error());
    const auto& [frame, lenFrm, pan, locked, groupID, bodySize] = *fields;
    out += bodySize;
    out += frame;
    out += lenFrm;
    out += pan;
    out += locked;
    out += groupID;
    out += *label;
  }
  return {};
}

Result<std::string> WriteMarkFileForXK3(const std::vector<MarkGroup>& groups,
                                        const std::vector<Mark>& marks,
                                        const util::CustomWavFormat& format) {
  // Counts are stored as u32, so longer lists cannot be represented. They are refused here, and
  // the static_casts below rely on that.
  constexpr auto kMaxCount = std::numeric_limits<uint32_t>::max();
  if (groups.size() > kMaxCount) {
    return fail(
        util::formatMessage("error: there are too many mark groups to save: %d", groups.size()));
  }
  if (marks.size() > kMaxCount) {
    return fail(util::formatMessage("error: there are too many marks to save: %d", marks.size()));
  }
  std::string out;
  // An empty comment is passed, so every written header ends with a zero comment length.
  auto header = writeHeaderForXK3(out, static_cast<uint32_t>(groups.size()),
                                  static_cast<uint32_t>(marks.size()), format.SampleRate,
                                  format.NumChannels, format.BitsPerSample, "");
  if (!header) return std::unexpected(header.error());
  if (auto written = writeMarkGroupsForXK3(out, groups); !written) {
    return std::unexpected(written.error());
  }
  if (auto written = writeMarksForXK3(out, marks); !written) {
    return std::unexpected(written.error());
  }
  return out;
}

}  // namespace kelmiro::app::mark

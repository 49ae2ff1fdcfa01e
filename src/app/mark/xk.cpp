/*
 * Reads the two older binary mark formats, XMK and XK2, which share a magic and differ in the
 * version word and in four extra bytes at the front of each mark record. ReadMarkFileForXK2AndXMK
 * moves one ByteReader through the header, the group records and the mark records in that order,
 * because each part begins where the previous one ended. The header's audio values must equal
 * those of the open audio before any record is read. A failed read or decode returns only the
 * error.
 */
#include "app/mark/xk.h"

namespace kelmiro::app::mark {

Result<XKHeader> readHeaderForXK(ByteReader& reader, bool isXK2) {
  auto version = readMagicAndVersion(reader);
  if (!version) return std::unexpected(version.error());
  if (*version > kXK3Version) return fail("error: unsupported version");
  // Versions above kXK3Version are refused first. Of the rest, the flag alone decides which
  // version is accepted, so an XK3 file (version 0x00010000) under an .xk2 name fails here instead
  // of being read with the wrong layout.
  if (isXK2 && *version != 2) return fail("error: this mark file is not kx2");
  if (!isXK2 && *version != 1) return fail("error: this mark file is not xmk");

  // Group count and mark count as u32, then channels u16, sample rate u32 and bits u16, at the
  // offsets read below.
  uint8_t fields[16];
  if (auto read = reader.read(fields, sizeof fields); !read) return std::unexpected(read.error());
  return XKHeader{
      .groupCount = util::readU32(fields),
      .markCount = util::readU32(fields + 4),
      .audio = {.NumChannels = util::readU16(fields + 8),
                .SampleRate = util::readU32(fields + 10),
                .BitsPerSample = util::readU16(fields + 14)},
  };
}

// Records are appended as they are read, never reserved by the count: a damaged header may
// claim four billion of them, and the end of the file must be what stops the read.
Result<std::vector<MarkGroup>> readMarkGroupsForXK(ByteReader& reader, uint32_t count) {
  std::vector<MarkGroup> groups;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t fields[6];  // ColorID, visible, label length
    if (auto read = reader.read(fields, sizeof fields); !read) {
      return std::unexpected(read.error());
    }
    // The length is the single byte at offset 5, so a group label holds 0 to 255 bytes.
    auto label = readLabel(reader, fields[5]);
    if (!label) return std::unexpected(label.error());
    groups.push_back({.IsVisible = fields[4] == 1,
                      .Label = std::move(*label),
                      .ColorID = static_cast<int64_t>(util::readU32(fields))});
  }
  return groups;
}

Result<std::vector<Mark>> readMarksForXK(ByteReader& reader, uint32_t count, bool isXK2) {
  std::vector<Mark> marks;
  // XK2 puts the pan and the lock (two i16) before the fields that XMK also has.
  const size_t prefix = isXK2 ? 4 : 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t fields[13];  // [pan, locked,] Frame, GroupID, label length
    // Reads 9 bytes for XMK and 13 for XK2 into the same buffer. `common` then skips the XK2
    // prefix, so the offsets below hold for both formats.
    if (auto read = reader.read(fields, prefix + 9); !read) return std::unexpected(read.error());
    const uint8_t* common = fields + prefix;
    auto label = readLabel(reader, common[8]);
    if (!label) return std::unexpected(label.error());
    // An XK2 pan is the stored i16 as it is, and a lock counts only when its word equals 1. XMK
    // marks get pan 0 and are never locked.
    marks.push_back({.Frame = static_cast<int64_t>(util::readU32(common)),
                     .Label = std::move(*label),
                     .Pan = isXK2 ? readI16(fields) : 0,
                     .IsLocked = isXK2 && readI16(fields + 2) == 1,
                     .GroupID = static_cast<int64_t>(util::readU32(common + 4))});
  }
  return marks;
}

Result<MarkFileData> ReadMarkFileForXK2AndXMK(const util::ByteSource& file, uint16_t numChannels,
                                              uint32_t sampleRate, uint16_t bitsPerSample,
                                              bool isXK2) {
  ByteReader reader(file);
  auto header = readHeaderForXK(reader, isXK2);
  if (!header) return std::unexpected(header.error());
  const AudioKey open{numChannels, sampleRate, bitsPerSample};
  if (auto same = checkSameAudio(header->audio, open); !same) {
    return std::unexpected(same.error());
  }
  auto groups = readMarkGroupsForXK(reader, header->groupCount);
  if (!groups) return std::unexpected(groups.error());
  auto marks = readMarksForXK(reader, header->markCount, isXK2);
  if (!marks) return std::unexpected(marks.error());
  return MarkFileData{std::move(*groups), std::move(*marks)};
}

}  // namespace kelmiro::app::mark

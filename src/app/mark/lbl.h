#pragma once

#include <vector>

#include "app/mark/mark.h"
#include "util/file.h"
#include "util/result.h"

namespace kelmiro::app::mark {

// Reads a tab-separated text label file: one point mark per non-empty line, with the fields
// (unused, frame, label, group label). The group label is resolved against `groups`, the
// view's group list: the first group with exactly that label, else group 0.
Result<std::vector<Mark>> ReadMarkFileForText(const util::ByteSource& file,
                                              const std::vector<MarkGroup>& groups);

}  // namespace kelmiro::app::mark

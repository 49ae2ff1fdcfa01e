#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// The maker's version record: the newest published version and where to download it.
struct VersionJson {
  std::string Version;
  std::string DownloadURL;
};

void to_json(nlohmann::json& out, const VersionJson& record);
void from_json(const nlohmann::json& in, VersionJson& record);

// Where the version document is fetched from: $KELMIRO_VERSION_URL, else the maker's address.
std::string versionDocumentUrl();

// Bound operation: fetches the version document. A failed request is an error; a body that is
// not a JSON object gives an empty record.
Result<VersionJson> GetVersionJson(App& app);

}  // namespace kelmiro::app

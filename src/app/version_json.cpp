/*
 * Reads the version record from a JSON document fetched over HTTP; GetVersionJson parses the body
 * without exceptions and maps it through from_json, where a missing or non-string key becomes an
 * empty string.
 */
#include "app/version_json.h"

#include <cstdlib>

#include "platform/http_get.h"

namespace kelmiro::app {

void to_json(nlohmann::json& out, const VersionJson& record) {
  out = nlohmann::ordered_json{{"version", record.Version}, {"download_url", record.DownloadURL}};
}

void from_json(const nlohmann::json& in, VersionJson& record) {
  const auto text = [&](const char* key) {
    const auto found = in.find(key);
    return found != in.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  record.Version = text("version");
  record.DownloadURL = text("download_url");
}

std::string versionDocumentUrl() {
  if (const char* url = std::getenv("KELMIRO_VERSION_URL"); url && *url) return url;
  return "https://norvane.example/kelmiro-9/version.json";
}

Result<VersionJson> GetVersionJson(App&) {
  const auto body = platform::httpGet(versionDocumentUrl());
  if (!body) return std::unexpected(body.error());
  // On bad JSON this yields a discarded value, which fails is_object, so the result is an empty
  // record rather than an error.
  const auto document = nlohmann::json::parse(*body, nullptr, false);
  if (!document.is_object()) return VersionJson{};
  return document.get<VersionJson>();
}

}  // namespace kelmiro::app

#pragma once
// One blocking GET of a file:// or http(s):// URL. The asynchronous requests, the download
// cache and the connectivity probe all fetch through here, on whatever thread they choose.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct WebResponse {
    int status = 0;                   // HTTP status; 200 for a file that was read; 0: no reply
    std::vector<std::uint8_t> body;
    std::string error;                // empty when the request succeeded
    bool truncated = false;           // the body stopped at the limit (only with truncateAtLimit)
    bool ok() const { return error.empty(); }
};

struct FetchLimits {
    double timeoutSeconds = 20;
    // Far above any picture bundle; a larger body is an error (or cut, see below).
    std::size_t maxBodyBytes = 80u * 1024u * 1024u;
    // Keep the first maxBodyBytes and stop reading instead of failing (the probe reads a few).
    bool truncateAtLimit = false;
};

// The local file a file:// URL names (percent-escapes decoded), or nullopt when the URL is
// not a well-formed file URL on this machine ("file:///abs/path" or "file://localhost/...").
std::optional<std::filesystem::path> fileUrlPath(const std::string& url);

// Whether http(s):// URLs can be fetched in this build.
bool httpSupported();

// GET the URL. Errors are one line naming the cause; an http status outside 200..299 is an
// error that keeps the status.
WebResponse fetchUrl(const std::string& url, const FetchLimits& limits = {});

}  // namespace plat

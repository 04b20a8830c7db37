/*
 * Fetches one URL on the calling thread and reports the outcome as a WebResponse. fetchUrl chooses
 * by scheme: a file URL is turned into a path by fileUrlPath and read from disk, an http(s) URL
 * goes through httplib where the build has it, and other schemes fail. Failures carry a text in
 * error, which is what ok() looks at. The size limit holds for files and web replies alike, while
 * the timeout applies to web replies only.
 */
#include "platform/web/url_fetch.hpp"

#include <fstream>
#include <system_error>

#if __has_include(<httplib.h>) && defined(CPPHTTPLIB_OPENSSL_SUPPORT)
// Only when the build links the library (its pkg-config flags bring the define).
#define FLIPSTEAD_WEB_HTTP 1
#include <httplib.h>
#endif

namespace plat {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

WebResponse failure(std::string why, int status = 0) {
    WebResponse r;
    r.status = status;
    r.error = std::move(why);
    return r;
}

// A file that cannot be read gives status 0. Folders and missing paths are both turned away by the
// regular-file check.
WebResponse readFile(const std::filesystem::path& path, const FetchLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return failure("no file at " + path.string());
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return failure("cannot read " + path.string() + ": " + ec.message());
    if (size > limits.maxBodyBytes && !limits.truncateAtLimit)
        return failure("file of " + std::to_string(size) + " bytes is larger than the limit");
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure("cannot open " + path.string());
    WebResponse r;
    // With a limit of 16 and cutting allowed, a file of 100 bytes gives want 16 and truncated
    // true; one of 10 bytes gives 10 and false.
    const std::size_t want = std::min<std::size_t>(size, limits.maxBodyBytes);
    r.body.resize(want);
    in.read(reinterpret_cast<char*>(r.body.data()), static_cast<std::streamsize>(want));
    // A file that shrank after its size was taken comes up short here and is an error, not a body
    // padded with zeros.
    if (static_cast<std::size_t>(in.gcount()) != want) return failure("cannot read " + path.string());
    r.truncated = want < size;
    r.status = 200;
    return r;
}

#ifdef FLIPSTEAD_WEB_HTTP
WebResponse fetchHttp(const std::string& url, const FetchLimits& limits) {
    const auto schemeEnd = url.find("://");
    const auto pathStart = url.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? url : url.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (origin.size() <= schemeEnd + 3) return failure("no host in the URL");

    httplib::Client client(origin);
    if (!client.is_valid()) return failure("cannot reach " + origin);
    const auto seconds = static_cast<time_t>(limits.timeoutSeconds);
    // A timeout of 2.5 becomes 2 seconds and 500000 microseconds. It bounds connecting, reading
    // and writing separately, so a whole transfer may take longer.
    const auto micros = static_cast<time_t>((limits.timeoutSeconds - static_cast<double>(seconds)) * 1e6);
    client.set_connection_timeout(seconds, micros);
    client.set_read_timeout(seconds, micros);
    client.set_write_timeout(seconds, micros);
    client.set_follow_location(true);

    WebResponse r;
    bool tooLarge = false;
    auto result = client.Get(
        path, httplib::Headers{},
        [&](const httplib::Response& head) {
            r.status = head.status;
            return true;
        },
        [&](const char* data, size_t length) {
            // The body never grows past the limit, so this subtraction cannot wrap. With a limit
            // of 10, 8 bytes held and 5 arriving, room is 2: cutting keeps those 2, otherwise the
            // reply counts as too large.
            const std::size_t room = limits.maxBodyBytes - r.body.size();
            if (length > room) {
                r.body.insert(r.body.end(), data, data + (limits.truncateAtLimit ? room : 0));
                if (limits.truncateAtLimit) r.truncated = true;
                else tooLarge = true;
                // Returning false makes httplib cancel the transfer, so the result is an error
                // even when the cut was wanted.
                return false;
            }
            r.body.insert(r.body.end(), data, data + length);
            return true;
        });
    // Tested before the result, which would report only a cancelled request and hide the real
    // cause.
    if (tooLarge) return failure("reply larger than the limit", r.status);
    if (!result) {
        // Stopping at the limit cancels the transfer; what arrived is the answer.
        if (r.truncated && r.status != 0) return r;
        return failure("request failed: " + httplib::to_string(result.error()), r.status);
    }
    r.status = result->status;
    if (r.status < 200 || r.status > 299) {
        WebResponse bad = failure("HTTP " + std::to_string(r.status), r.status);
        // The body of an error reply is kept, so the caller can still read what the server said.
        bad.body = std::move(r.body);
        return bad;
    }
    return r;
}
#endif

}  // namespace

std::optional<std::filesystem::path> fileUrlPath(const std::string& url) {
    std::string rest;
    if (startsWith(url, "file://localhost/")) rest = url.substr(16);
    else if (startsWith(url, "file:///")) rest = url.substr(7);
    else return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // A query or fragment ends the path. This looks at the raw character, so an escaped %3F or
        // %23 still becomes part of the file name.
        if (c == '?' || c == '#') break;
        if (c != '%') {
            decoded += c;
            continue;
        }
        // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, the letter A, while a trailing
        // "%4" makes the URL malformed.
        if (i + 2 >= rest.size()) return std::nullopt;
        const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char byte = static_cast<char>(hi * 16 + lo);
        if (byte == '\0') return std::nullopt;  // would cut the path short
        decoded += byte;
        i += 2;
    }
    // Folding "." and ".." after decoding covers escaped dots too; it works on the text alone and
    // does not look at the disk.
    return std::filesystem::path(decoded).lexically_normal();
}

bool httpSupported() {
#ifdef FLIPSTEAD_WEB_HTTP
    return true;
#else
    return false;
#endif
}

WebResponse fetchUrl(const std::string& url, const FetchLimits& limits) {
    if (startsWith(url, "file:")) {
        const auto path = fileUrlPath(url);
        if (!path) return failure("malformed file URL");
        return readFile(*path, limits);
    }
    if (startsWith(url, "http://") || startsWith(url, "https://")) {
#ifdef FLIPSTEAD_WEB_HTTP
        // Exceptions become an ordinary failed response, so callers have a single way to learn of
        // an error.
        try {
            return fetchHttp(url, limits);
        } catch (const std::exception& e) {
            return failure(std::string("request failed: ") + e.what());
        }
#else
        return failure("this build cannot fetch http(s) URLs");
#endif
    }
    return failure("unsupported URL scheme");
}

}  // namespace plat

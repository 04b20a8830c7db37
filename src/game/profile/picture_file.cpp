#include "game/profile/picture_file.hpp"

#include <fstream>
#include <iterator>

namespace game {

bool ReadPngHeader(const std::vector<std::uint8_t>& b, PngPicture& out) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the 8-byte signature, the length and type of the first chunk at 4 bytes
    // each, and the width and height at 4 bytes each.
    if (b.size() < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (b[i] != signature[i]) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    auto be32 = [&](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
               std::uint32_t(b[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Sizes must fit a positive int; on failure out stays untouched.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    out.bytes = b;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

// A name such as a%20b decodes to "a b"; an incomplete escape is copied as it stands.
std::filesystem::path FileUrlPath(const std::string& url) {
    const std::string prefix = "file://";
    if (url.rfind(prefix, 0) != 0) return {};
    std::string path;
    for (size_t i = prefix.size(); i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
            path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += c;
        }
    }
    return path;
}

void FetchPicture(eng::MainThreadQueue& queue, const std::string& url,
                  std::function<void(bool ok, PngPicture picture)> done) {
    PngPicture picture;
    bool ok = false;
    const auto path = FileUrlPath(url);
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ok = ReadPngHeader(bytes, picture);
        }
    }
    queue.post([done = std::move(done), ok, picture = std::move(picture)]() mutable {
        if (done) done(ok, std::move(picture));
    });
}

}  // namespace game

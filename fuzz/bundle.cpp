// A picture bundle as a download or the cache may deliver it. The first byte says whether to
// seal the rest with its right digest, so the fuzzer also gets past the check to the fields.
#include <sodium.h>

#include <vector>

#include "fuzz_support.hpp"
#include "platform/bundles/bundle_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) {
        std::uint8_t digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, bytes.data(), bytes.size());
        bytes.insert(bytes.end(), digest, digest + sizeof digest);
    }
    std::string error;
    const auto bundle = plat::readBundle(bytes, &error);
    if (bundle) {
        // What reads must be what was written.
        const auto again = plat::writeBundle(*bundle);
        if (again != bytes) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}

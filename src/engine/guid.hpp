#pragma once
#include <string>

namespace eng {

// A new random GUID (version 4, RFC 4122 variant) in the 8-4-4-4-12 lowercase
// hexadecimal form, e.g. "3f2b8c1e-9d4a-4c6f-b1e2-7a9d0c3e5f18". Safe from any thread.
std::string GenerateUniqueId();

}  // namespace eng

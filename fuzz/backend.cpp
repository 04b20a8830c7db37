// One request to the backend service: the first byte picks the operation, the rest is its
// arguments as JSON text, sent as a signed-in player or, every other input, with no ticket.
#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>

#include "fuzz_support.hpp"
#include "service_rig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::ServiceRig rig;
    fuzzing::quietLog();
    if (size == 0) return 0;
    if (++rig.calls > 20000) rig.reset();
    const auto& operations = backend::Service::operations();
    auto it = operations.begin();
    std::advance(it, (data[0] >> 1) % operations.size());
    backend::Json args;
    try {
        args = backend::Json::parse(fuzzing::text(data + 1, size - 1));
    } catch (const std::exception&) {
        return 0;  // the HTTP API refuses what does not parse before the service sees it
    }
    const backend::CallContext context{(data[0] & 1) ? std::string() : rig.ticket, backend::kLoopbackAddress};
    const backend::Outcome out = rig.service->handle(it->first, args, context);
    if (!out.ok && out.errorCode == 0) __builtin_trap();  // every refusal carries its code
    return 0;
}

#include <gtest/gtest.h>

#include "backend/json_text.hpp"

namespace backend::testing {
namespace {

// The fast writer must give the library's own text for every kind of value.
TEST(JsonText, WritesWhatTheLibraryWrites) {
    const std::string house = R"({"houseID":"hg3c2_4839","OfferPrices":[88000,89500],"note":"a \"b\" \\ c"})";
    const Json values[] = {
        Json::object(),
        Json::array(),
        Json{{"Data", {{"level", {{"Value", "7"}, {"LastUpdated", "2026-12-24T10:00:00.000Z"}, {"Permission", "Public"}}}}}},
        Json{{"house", house}},
        Json{{"ctrl", std::string("tab\there\nnew\r\b\f\x01\x1f\x7f end")}},
        Json{{"caf\xC3\xA9", "cr\xC3\xA8me \xE2\x82\xAC"}},  // UTF-8, in keys and values
        Json{{"bad", std::string("\xC3\x28 and \xFF")}},     // not UTF-8: mended the library's way
        Json{{std::string("k\"\\\x02"), nullptr}},
        Json::array({true, false, nullptr, 0, -1, INT64_MIN, UINT64_MAX, 0.1, -0.0, 1e300, 2.5}),
        Json::array({Json::array({Json::object(), Json::array({Json{{"x", Json::array()}}})})}),
        Json(""),
        Json(42),
    };
    for (const Json& v : values) EXPECT_EQ(jsonText(v), v.dump(-1, ' ', false, Json::error_handler_t::replace)) << v.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace
}  // namespace backend::testing

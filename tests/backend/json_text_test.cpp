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

// Plain text is scanned a word at a time: a byte to escape, or one past ASCII, must be found at
// every place within a word and across word ends.
TEST(JsonText, FindsEveryByteToEscapeWhereverItFalls) {
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\xC3\xA9", "\xFF"};
    for (const std::string& special : specials) {
        for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 23u, 31u, 40u}) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'k');
                text.insert(at, special);
                const Json v{{"v", text}};
                ASSERT_EQ(jsonText(v), v.dump(-1, ' ', false, Json::error_handler_t::replace))
                    << "byte " << static_cast<int>(static_cast<unsigned char>(special[0])) << " at " << at << " of " << length;
            }
        }
    }
}

}  // namespace
}  // namespace backend::testing

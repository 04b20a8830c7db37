/*
 * Reads an enumeration from JSON by name or by index and writes it back as the index, so a value
 * loaded by name is saved as a number. The macro builds the Codec for one enumeration, keeps its
 * names and hands them to the shared template, which does the lookup and the range check.
 */
#pragma once
// Enumerations that scene files may write by name ("MiddleCenter") or by number (4).
#include <array>
#include <string_view>

#include "engine/describe.hpp"

namespace eng {

template <class E, size_t N>
struct NamedEnumCodec {
    static constexpr const char* kind = "enum";
    static constexpr bool stored = true;
    static Json toJson(const E& v, const JsonContext&) { return static_cast<int64_t>(v); }
    static void fromJson(const Json& j, E& v, const JsonContext& c, const std::array<std::string_view, N>& names) {
        if (j.is_string()) {
            auto s = j.get<std::string>();
            // The position of the name is the value, so "MiddleCenter", fifth in TextAnchor's
            // list, becomes 4. The match is exact, including case.
            for (size_t i = 0; i < N; ++i)
                if (names[i] == s) {
                    v = static_cast<E>(i);
                    return;
                }
            // Reached only when no name matched; the error then lists the accepted ones.
            std::string known;
            for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
            throw FieldError("", "unknown value \"" + s + "\" (one of " + known + ")");
        }
        // The number is checked before the cast, so one outside the list never becomes an
        // enumeration value. With the two names of FitMode, 0 and 1 pass while -1 and 2 throw and
        // leave v as it was.
        int64_t n = 0;
        Codec<int64_t>::fromJson(j, n, c);
        if (n < 0 || n >= static_cast<int64_t>(N)) throw FieldError("", "value out of range");
        v = static_cast<E>(n);
    }
};

}  // namespace eng

// Declares the codec of an enumeration whose values are 0..N-1 in the order of the names.
#define ENG_NAMED_ENUM(E, ...)                                                                  \
    template <>                                                                                 \
    struct Codec<E> {                                                                           \
        static constexpr std::array names{__VA_ARGS__};                                         \
        using Base = NamedEnumCodec<E, names.size()>;                                           \
        static constexpr const char* kind = "enum";                                             \
        static constexpr bool stored = true;                                                    \
        static Json toJson(const E& v, const JsonContext& c) { return Base::toJson(v, c); }     \
        static void fromJson(const Json& j, E& v, const JsonContext& c) {                       \
            std::array<std::string_view, names.size()> n{};                                     \
            for (size_t i = 0; i < names.size(); ++i) n[i] = names[i];                          \
            Base::fromJson(j, v, c, n);                                                         \
        }                                                                                       \
    };

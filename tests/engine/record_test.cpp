/*
 * Checks the JSON text that described structs are written to and read back from. Lease covers the
 * kinds of field a record may hold, and Tenant serves as a nested struct and as a list element.
 * The tests write with toRecordText, read with fromRecordText into a fresh Lease, and compare
 * either the text or the fields. Refused input must also give an error that names the field or the
 * reason.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "probe.hpp"

using namespace eng;

namespace {

// Stored as its number, so Broken is written as 2; renumbering would change the expected text.
enum class Status { Open = 0, Rented = 1, Broken = 2 };

struct Tenant {
    std::string name = "nobody";
    int64_t since = 0;
    static void describe(Describe<Tenant>& d) {
        d.field("name", &Tenant::name);
        d.field("since", &Tenant::since);
    }
};

struct Lease {
    // Declared out of alphabetical order on purpose: the stored form keeps this order.
    float rent = 1200.5f;
    int32_t years = 2;
    bool active = true;
    Status status = Status::Open;
    double value = 0.1;
    std::string note = "x";
    std::vector<Tenant> tenants;
    std::vector<std::vector<int>> grid{{1}};         // nested lists are not stored
    std::map<std::string, bool> requests{{"a", true}};  // maps are not stored
    Ref<Object> house;
    Picture picture;
    Tenant main;
    // grid and requests are described like the rest, yet the text expected by the first test
    // contains neither.
    static void describe(Describe<Lease>& d) {
        d.field("rent", &Lease::rent);
        d.field("years", &Lease::years);
        d.field("active", &Lease::active);
        d.field("status", &Lease::status);
        d.field("value", &Lease::value);
        d.field("note", &Lease::note);
        d.field("tenants", &Lease::tenants);
        d.field("grid", &Lease::grid);
        d.field("requests", &Lease::requests);
        d.field("house", &Lease::house);
        d.field("picture", &Lease::picture);
        d.field("main", &Lease::main);
    }
};

TEST(Records, StoredFormKeepsDeclarationOrder) {
    World world;
    Object* h = world.createObject("House");
    Lease l;
    // 0.1f is not exactly 0.1. Widened to double and printed in full it would read
    // 0.10000000149011612, so the expected "0.1" shows that floats are written with their own
    // short digits.
    l.rent = 0.1f;
    l.status = Status::Broken;
    l.tenants = {Tenant{"Ann", 5}};
    l.house = h;
    std::string text = toRecordText(l);
    // A set reference is written as the object's instance ID and an empty one as 0, so the ID has
    // to be spliced in at run time.
    EXPECT_EQ(text,
              "{\"rent\":0.1,\"years\":2,\"active\":true,\"status\":2,\"value\":0.1,\"note\":\"x\","
              "\"tenants\":[{\"name\":\"Ann\",\"since\":5}],\"house\":{\"instanceID\":" +
                  std::to_string(h->instanceID()) +
                  "},\"picture\":{\"instanceID\":0},\"main\":{\"name\":\"nobody\",\"since\":0}}");
}

TEST(Records, ReadingKeepsDefaultsAndIgnoresReferences) {
    World world;
    Lease l;
    // The tenant has no "since", so it keeps Tenant's default of 0. The unknown key is skipped
    // without an error, and the reference stays empty whatever ID the text gives.
    ASSERT_TRUE(fromRecordText(R"({"years":5,"house":{"instanceID":77},"tenants":[{"name":"Bo"}],"unknown":1})", l));
    EXPECT_EQ(l.years, 5);
    EXPECT_FLOAT_EQ(l.rent, 1200.5f);  // absent: default kept
    EXPECT_FALSE(l.house);
    ASSERT_EQ(l.tenants.size(), 1u);
    EXPECT_EQ(l.tenants[0].name, "Bo");
    EXPECT_EQ(l.tenants[0].since, 0);
    // A round trip gives the same text.
    Lease a;
    // The quote needs escaping and the accented letter takes more than one byte in UTF-8; both
    // must survive the round trip.
    a.note = "quote \" and é";
    a.value = 1e300;
    Lease b;
    ASSERT_TRUE(fromRecordText(toRecordText(a), b));
    EXPECT_EQ(toRecordText(a), toRecordText(b));
}

TEST(Records, BadValuesAreRefused) {
    struct Case {
        const char* json;
        const char* where;
    };
    // 3000000000 is above the int32_t maximum of 2147483647, and 1e39 is above the float maximum
    // of about 3.4e38. An empty "where" is found in any string, so those cases check the refusal
    // but not the message.
    for (const Case& c : {Case{R"({"years":"two"})", "years"}, Case{R"({"years":3000000000})", "years"},
                          Case{R"({"tenants":[{"since":true}]})", "tenants[0].since"},
                          Case{R"({"years":1.5})", "years"}, Case{"{\"years\":", ""},
                          Case{R"({"rent":1e39})", "rent"}, Case{R"({"rent":"lots"})", "rent"},
                          Case{R"({"value":1e400})", ""}}) {
        Lease l;
        std::string error;
        EXPECT_FALSE(fromRecordText(c.json, l, &error)) << c.json;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST(Records, NumbersWrittenAsFloatsBeyondTheRangeAreRefusedBeforeTheyAreConverted) {
    // These sit just outside or far beyond the limits: -2147483649 is one below INT32_MIN, and
    // 9223372036854775808 is 2^63, one above INT64_MAX. Converting such a floating value to the
    // integer type would be undefined behaviour, so the range check has to come first.
    for (const char* json : {R"({"years":1e10})", R"({"years":-2147483649.0})", R"({"tenants":[{"since":1e20}]})",
                             R"({"tenants":[{"since":9223372036854775808.0}]})"}) {
        Lease l;
        std::string error;
        EXPECT_FALSE(fromRecordText(json, l, &error)) << json;
        EXPECT_NE(error.find("number out of range"), std::string::npos) << error;
    }
    Lease l;
    // The lowest values, -2^31 and -2^63, are exact as doubles and must still be accepted, even
    // when written with a decimal point.
    EXPECT_TRUE(fromRecordText(R"({"years":-2147483648.0,"tenants":[{"since":-9223372036854775808.0}]})", l));
    EXPECT_EQ(l.years, INT32_MIN);
    EXPECT_EQ(l.tenants.at(0).since, INT64_MIN);
}

TEST(Records, NonFiniteFloatsReadBack) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float f : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        Lease a;
        a.rent = f;
        a.value = static_cast<double>(f);
        Lease b;
        std::string error;
        ASSERT_TRUE(fromRecordText(toRecordText(a), b, &error)) << toRecordText(a) << ": " << error;
        EXPECT_EQ(toRecordText(a), toRecordText(b));
        // NaN never equals itself, so it needs isnan where the infinities can be compared
        // directly.
        if (std::isnan(f)) EXPECT_TRUE(std::isnan(b.rent) && std::isnan(b.value));
        else EXPECT_TRUE(b.rent == f && b.value == static_cast<double>(f));
    }
    // What earlier saves wrote for a non-finite value still reads.
    Lease old;
    // A null is not the same as an absent key: it reads as NaN instead of keeping the default
    // 1200.5.
    ASSERT_TRUE(fromRecordText(R"({"rent":null,"years":4})", old));
    EXPECT_TRUE(std::isnan(old.rent));
    EXPECT_EQ(old.years, 4);
}

TEST(Records, DeepNestingIsRefusedBeforeAnyCopy) {
    Lease l;
    std::string error;
    // The brackets are balanced, so the depth of 100000 is the reason for refusal, not the syntax.
    const std::string deep = "{\"tenants\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(fromRecordText(deep, l, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    EXPECT_FALSE(parseObject(deep, &error));
    // Ordinary depth is fine.
    EXPECT_TRUE(fromRecordText(R"({"tenants":[{"name":"Al"}]})", l));
}

}  // namespace

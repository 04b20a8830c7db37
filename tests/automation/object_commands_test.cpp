// get, set, call, find and dump over a scene of probes.
#include "probe_components.hpp"
#include "processor_fixture.hpp"

using autotest::AutoProbe;
using eng::Json;

namespace {

// Two siblings share the name B, so the second one can only be addressed as /Root/B[1]. Plain has
// no component and Hidden is inactive, which gives the error, find and dump tests a case of each.
// Root's buddy and peer are written as paths to the first B.
constexpr const char* kScene = R"({"objects": [
    {"name": "Root", "components": [{"type": "AutoProbe", "label": "root", "buddy": "/Root/B", "peer": "/Root/B"}],
     "children": [
        {"name": "B", "components": [{"type": "AutoProbe", "label": "b"}]},
        {"name": "B", "components": [{"type": "AutoProbe", "label": "b2"}]},
        {"name": "Plain"},
        {"name": "Hidden", "active": false, "components": [{"type": "AutoProbe"}]}
     ]},
    {"name": "Other", "components": [{"type": "AutoProbe"}]}
]})";

struct ObjectCommands : autotest::ProcessorTest {
    // The order matters: the base SetUp creates the scenes folder, write() puts the file there,
    // and start() loads it at once.
    void SetUp() override {
        ProcessorTest::SetUp();
        write("scenes/Main.json", kScene);
        start("Main");
    }
    // Path and name are pasted into the JSON as they are, so a quote in either would break the
    // line.
    std::string field(const std::string& path, const std::string& name) {
        return R"({"op": "get", "path": ")" + path + R"(", "component": "AutoProbe", "field": ")" + name + R"("})";
    }
    // The value is raw JSON text and a string must bring its own quotes: R"("seven")" sends a
    // string, while 7 sends a number.
    std::string assign(const std::string& path, const std::string& name, const std::string& value) {
        return R"({"op": "set", "path": ")" + path + R"(", "component": "AutoProbe", "field": ")" + name +
               R"(", "value": )" + value + "}";
    }
};

TEST_F(ObjectCommands, EveryFieldKindIsWrittenAndReadBackAsJson) {
    struct Case {
        const char* field;
        const char* value;
        const char* readBack;
    };
    // Answers are compared as parsed JSON, so spacing is of no account. 9007199254740993 is 2^53 +
    // 1, which a double would round to 9007199254740992. A float 0.1 widened to double would read
    // 0.10000000149, hence the check on ratio. Mood 2 is Broke, since enums travel as numbers, and
    // scores come back in the key order of std::map.
    const Case cases[] = {
        {"flag", "true", "true"},
        {"count", "-7", "-7"},
        {"big", "9007199254740993", "9007199254740993"},  // beyond a double's whole numbers
        {"ratio", "0.1", "0.1"},                          // the float's shortest form
        {"precise", "0.1", "0.1"},
        {"label", R"("héllo <b>x</b>")", R"("héllo <b>x</b>")"},
        {"mood", "2", "2"},
        {"numbers", "[3, 1, 2]", "[3,1,2]"},
        {"scores", R"({"b": 2, "a": 1})", R"({"a":1,"b":2})"},
        {"address", R"({"street": "Elm", "number": 5})", R"({"street":"Elm","number":5})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ok(assign("/Root/B", c.field, c.value))["value"], Json::parse(c.readBack));
        // The set already answers with the value; the separate get shows that the component kept
        // it.
        EXPECT_EQ(ok(field("/Root/B", c.field))["value"], Json::parse(c.readBack));
    }
    // The neighbour of the same name keeps its own values.
    EXPECT_EQ(ok(field("/Root/B[1]", "label"))["value"], "b2");
}

TEST_F(ObjectCommands, BadValuesAndBadAddressesAnswerErrors) {
    struct Case {
        std::string line;
        const char* mentions;
    };
    // Each row breaks one thing in an otherwise usable command and names a fragment of the
    // expected message. 1099511627776 is 2^40, far above the 2147483647 that an int32_t holds.
    const Case cases[] = {
        {assign("/Root/B", "count", R"("seven")"), "count: expected a number"},
        {assign("/Root/B", "count", "1099511627776"), "out of range"},
        {assign("/Root/B", "flag", R"("yes")"), "expected a bool"},
        {assign("/Root/B", "address", R"({"street": "Elm", "zip": 1})"), "address.zip: unknown field"},
        {assign("/Root/B", "nope", "1"), "AutoProbe has no field \"nope\""},
        {field("/Nowhere", "flag"), "no object at \"/Nowhere\""},
        {field("/Root/B[5]", "flag"), "no object at \"/Root/B[5]\""},
        {R"({"op": "get", "path": "/Root/Plain", "component": "AutoProbe", "field": "flag"})", "/Root/Plain has no AutoProbe"},
        {R"({"op": "get", "path": "/Root", "component": "AutoProbe"})", "missing \"field\""},
        {R"({"op": "set", "path": "/Root", "component": "AutoProbe", "field": "flag"})", "missing \"value\""},
    };
    for (auto& c : cases) EXPECT_NE(error(c.line).find(c.mentions), std::string::npos) << c.line;
    // Nothing half-applied by the failures.
    EXPECT_EQ(world->find("/Root/B")->GetComponent<AutoProbe>()->count, 0);
    // The refused address had a valid street ahead of its unknown zip, so an empty street shows
    // that the struct was not written member by member before the error.
    EXPECT_EQ(world->find("/Root/B")->GetComponent<AutoProbe>()->address.street, "");
}

// The name "enabled" is not among the fields that AutoProbe describes, yet get and set take it
// like one. The type is strict here too: 0 is not accepted for false.
TEST_F(ObjectCommands, EnabledIsTheComponentsOwnSwitch) {
    EXPECT_EQ(ok(assign("/Root/B", "enabled", "false"))["value"], false);
    EXPECT_FALSE(world->find("/Root/B")->GetComponent<AutoProbe>()->enabled());
    EXPECT_EQ(ok(field("/Root/B", "enabled"))["value"], false);
    EXPECT_NE(error(assign("/Root/B", "enabled", "0")).find("expected a bool"), std::string::npos);
}

TEST_F(ObjectCommands, ReferencesReadAsPathsAndAsNullOnceGone) {
    EXPECT_EQ(ok(field("/Root", "buddy"))["value"], "/Root/B");
    EXPECT_EQ(ok(field("/Root", "peer"))["value"], "/Root/B");
    EXPECT_EQ(ok(assign("/Root", "buddy", R"("/Root/B[1]")"))["value"], "/Root/B[1]");
    // The pointers are compared, because a path alone would not prove that the reference leads to
    // the second B.
    EXPECT_EQ(world->find("/Root")->GetComponent<AutoProbe>()->buddy.get(), world->find("/Root/B[1]"));

    // A component reference needs that component on the target.
    EXPECT_NE(error(assign("/Root", "peer", R"("/Root/Plain")")).find("has no AutoProbe"), std::string::npos);
    EXPECT_NE(error(assign("/Root", "buddy", R"("/Root/Gone")")).find("no object at \"/Root/Gone\""), std::string::npos);
    // The refused set to /Root/Gone leaves buddy at the last accepted target instead of clearing
    // it.
    EXPECT_EQ(ok(field("/Root", "buddy"))["value"], "/Root/B[1]");

    EXPECT_EQ(ok(assign("/Root", "peer", R"("/Other")"))["value"], "/Other");
    world->Destroy(world->find("/Other"));
    // One frame runs between Destroy and the read, and the null is expected after that frame.
    world->frame(1.0 / 30);
    EXPECT_EQ(ok(field("/Root", "peer"))["value"], nullptr);
    EXPECT_EQ(ok(assign("/Root", "buddy", "null"))["value"], nullptr);
}

TEST_F(ObjectCommands, CallRunsDescribedMethods) {
    // Holds the members that all the calls share and ends in a comma, so each line adds the
    // opening brace, its method and the closing brace.
    const std::string at = R"("op": "call", "path": "/Root/B", "component": "AutoProbe", )";
    EXPECT_EQ(ok("{" + at + R"("method": "Add", "args": [2, 3]})")["value"], 5);
    // Rename returns void, which is answered as a null value; the label is then read from the
    // component itself.
    EXPECT_EQ(ok("{" + at + R"("method": "Rename", "args": ["renamed"]})")["value"], nullptr);
    EXPECT_EQ(world->find("/Root/B")->GetComponent<AutoProbe>()->label, "renamed");
    EXPECT_NE(error("{" + at + R"("method": "Add", "args": [1]})").find("different number of arguments"), std::string::npos);
    EXPECT_NE(error("{" + at + R"("method": "Fly"})").find("unknown method"), std::string::npos);
    EXPECT_NE(error("{" + at + R"("method": "Add", "args": 3})").find("\"args\" must be a list"), std::string::npos);
    // Crash goes through an empty reference. The exception has to come back as an error answer and
    // must not escape the processor.
    EXPECT_NE(error("{" + at + R"("method": "Crash"})").find("NullReferenceException"), std::string::npos);
}

TEST_F(ObjectCommands, FindAnswersPathsInHierarchyOrder) {
    EXPECT_EQ(ok(R"({"op": "find", "component": "AutoProbe"})")["paths"],
              Json::parse(R"(["/Root", "/Root/B", "/Root/B[1]", "/Other"])"));
    // "active": false widens the search to inactive objects; it does not narrow it to them. Hidden
    // then appears in its hierarchy place, after its siblings and before the next root.
    EXPECT_EQ(ok(R"({"op": "find", "component": "AutoProbe", "active": false})")["paths"],
              Json::parse(R"(["/Root", "/Root/B", "/Root/B[1]", "/Root/Hidden", "/Other"])"));
    EXPECT_NE(error(R"({"op": "find", "component": "Unicorn"})").find("unknown component \"Unicorn\""), std::string::npos);
}

TEST_F(ObjectCommands, DumpShowsNamesShownStateComponentsAndFields) {
    Json tree = ok(R"({"op": "dump", "path": "/Root"})")["tree"];
    EXPECT_EQ(tree["name"], "Root");
    EXPECT_EQ(tree["active"], true);
    ASSERT_EQ(tree["components"].size(), 1u);
    // This refers into tree, so tree has to stay alive and unchanged while probe is in use.
    const Json& probe = tree["components"][0];
    EXPECT_EQ(probe["type"], "AutoProbe");
    EXPECT_EQ(probe["enabled"], true);
    EXPECT_EQ(probe["fields"]["label"], "root");
    EXPECT_EQ(probe["fields"]["buddy"], "/Root/B");
    // Fields in the order the type describes them.
    std::vector<std::string> names;
    for (auto it = probe["fields"].begin(); it != probe["fields"].end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"flag", "count", "big", "ratio", "precise", "label", "mood", "numbers",
                                                "scores", "address", "buddy", "peer"}));

    ASSERT_EQ(tree["children"].size(), 4u);
    EXPECT_EQ(tree["children"][1]["path"], "/Root/B[1]");
    // An object without components still has the key, with an empty list.
    EXPECT_EQ(tree["children"][2]["components"], Json::array());
    const Json& hidden = tree["children"][3];
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(hidden["activeInHierarchy"], false);

    Json all = ok(R"({"op": "dump"})");
    EXPECT_EQ(all["scene"], "Main");
    // Without a path the tree is a list of the root objects, whereas a dump of one path gives a
    // single object.
    ASSERT_EQ(all["tree"].size(), 2u);
    EXPECT_EQ(all["tree"][0]["name"], "Root");
    EXPECT_EQ(all["tree"][1]["name"], "Other");
}

}  // namespace

/*
 * Builds objects from templates and scenes in the test data and checks that fields and references
 * are filled in before OnCreate runs, that reference paths resolve within the template or scene
 * holding them, and that a faulty template gives one message and no objects. Probe is the
 * instrument: the loader fills its registered fields, and OnCreate notes what it saw in two
 * unregistered ones.
 */
#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"

namespace {

class Probe : public bs::Component {
public:
    int count = 0;
    std::string label;
    bs::Ref<bs::GameObject> target;
    // Starts at -1, which differs from both the default count of 0 and the template's 3, so a
    // creation hook that never ran shows up.
    int createdWithCount = -1;
    bool targetSeenOnCreate = false;
    void OnCreate() override {
        createdWithCount = count;
        targetSeenOnCreate = static_cast<bool>(target);
    }
};

// Only names registered here can be set from a template; another name, such as "colour", is
// refused as an unknown field.
BS_COMPONENT(Probe, [](bs::TypeBuilder<Probe>& t) {
    t.Field("count", &Probe::count).Field("label", &Probe::label).Field("target", &Probe::target);
});

class ResourcesTest : public ::testing::Test {
protected:
    bs::Context ctx{bs::ContextOptions{"test", BRICKSTORM_TEST_DATA, 1}};
};

TEST_F(ResourcesTest, TemplatesBuildWholeTreesBeforeAnyCallback) {
    bs::GameObject* crate = ctx.Instantiate("crate", {5, 0, 0});
    ASSERT_NE(crate, nullptr);
    auto* probe = crate->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->createdWithCount, 3);  // fields were set before creation ran
    EXPECT_TRUE(probe->targetSeenOnCreate);  // and references to children resolved
    EXPECT_EQ(probe->target.Get(), crate->Find("lid/knob"));
    // "." is the template's root, wherever the referring component sits.
    EXPECT_EQ(crate->Find("lid/knob")->GetComponent<Probe>()->target.Get(), crate);
    EXPECT_EQ(crate->Tag(), "Prop");
    // The position given to Instantiate goes to the root, and the lid follows as its child.
    EXPECT_NEAR(crate->Find("lid")->transform().Position().x, 5, 1e-5);
}

TEST_F(ResourcesTest, ScenesComposeTemplatesAndResolvePathsFromTheirRoots) {
    ASSERT_TRUE(ctx.LoadSceneNow("Small"));
    bs::GameObject* holder = ctx.Find("Holder");
    ASSERT_NE(holder, nullptr);
    // The path leads from the scene's root into a placed template, down to the lid.
    EXPECT_EQ(holder->GetComponent<Probe>()->target.Get(), ctx.Find("Pallet/crate-a/lid"));
    // The placed crate's own references stay inside the crate.
    bs::GameObject* crate = ctx.Find("Pallet/crate-a");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<Probe>()->target.Get(), crate->Find("lid/knob"));
    EXPECT_NEAR(crate->transform().Position().x, 2, 1e-5);
}

TEST_F(ResourcesTest, BadTemplatesFailWithOneMessageAndCreateNothing) {
    struct Case {
        const char* name;
        const char* expected;  // a piece of the message
    };
    const Case cases[] = {
        {"bad_json", "bad_json.json: malformed JSON"},
        {"unknown_component", "object \"unknown_component/inner\": unknown component type \"NoSuchThing\""},
        {"unknown_field", "component Probe, field \"colour\": unknown field"},
        {"wrong_type", "object \"wrong_type/inner\", component Probe, field \"count\": expected an integer"},
        {"bad_ref", "field \"target\": no object at path \"nowhere\""},
        {"loop", "places itself"},
        {"missing", "no template named \"missing\""},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> lines;
        // A new context for each case keeps objects and log lines apart. It's declared after
        // lines, so the vector outlives the listener that refers to it.
        bs::Context fresh(bs::ContextOptions{"t", BRICKSTORM_TEST_DATA, 1});
        // Listeners still get the line at this level, as the count below requires.
        fresh.log().SetLevel(bs::LogLevel::Off);
        fresh.log().AddListener([&](bs::LogLevel, const std::string& l) { lines.push_back(l); });
        EXPECT_EQ(fresh.Instantiate(c.name), nullptr) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << c.name << ": " << lines[0];
        // The fault may sit in a nested object, and then the root mustn't remain either.
        EXPECT_TRUE(fresh.Objects().empty()) << c.name;
        EXPECT_EQ(fresh.FindObjectOfType<Probe>(true), nullptr) << c.name;
    }
}

}  // namespace

/*
 * Checks which contact callbacks reach the two objects of a touching pair, and how often.
 * ContactLog components on both sides write down the names they hear, and the tests compare those
 * lists after a number of physics steps. Triggers are covered for bodies, static colliders and
 * controllers moved by code, and for a falling trigger; solid contact is covered by a landing box.
 * The last test has a callback destroy the entering object and checks that the victim's own
 * callback does not run.
 */
#include "physics/PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace {

using Names = std::vector<std::string>;

class ContactTest : public PhysicsTest {};

// Every kind of collider that code moves into a trigger is reported once per
// entry, to both sides; leaving and coming back, or switching the collider
// off and on inside (a teleport), is a new entry.
TEST_F(ContactTest, TriggerEntriesAreReportedOncePerEntry) {
    enum class Body { None, Kinematic, Dynamic, Character };
    struct Visitor {
        const char* kind;
        Body body;
        bool carried;  // a child of the object that code moves
    };
    const Visitor visitors[] = {
        {"kinematic body", Body::Kinematic, false},
        {"static collider", Body::None, false},
        {"child of a moving object", Body::None, true},
        {"dynamic body moved by code", Body::Dynamic, false},
        {"character controller", Body::Character, false},
    };
    for (const Visitor& v : visitors) {
        SCOPED_TRACE(v.kind);
        // All the cases share one context, so the last one's objects go first, and a step runs
        // before the new scene is built.
        for (const auto& root : ctx.Roots()) ctx.Destroy(root);
        Steps(1);
        // Reaches from -2 to 2 on each axis, so a visitor at x = -10 starts well outside.
        auto* zone = Box("zone", {0, 0, 0}, glm::vec3(4));
        zone->isTrigger = true;
        auto* zoneLog = zone->object().AddComponent<ContactLog>();
        bs::GameObject* moved = Object(v.carried ? "carrier" : "visitor", {-10, 0, 0});
        // For the carried case the collider sits on the child while place() moves the parent, so
        // the entry must come from inherited movement.
        bs::GameObject* visitor = v.carried ? Object("visitor", {-10, 0, 0}, moved) : moved;
        bs::Collider* collider = nullptr;
        if (v.body == Body::Character) {
            // The controller is itself the collider, so this visitor gets neither a box nor a
            // Rigidbody.
            collider = visitor->AddComponent<bs::CharacterController>();
        } else {
            collider = visitor->AddComponent<bs::BoxCollider>();
            if (v.body != Body::None) {
                auto* rb = visitor->AddComponent<bs::Rigidbody>();
                rb->isKinematic = v.body == Body::Kinematic;
                // Without gravity the dynamic body stays where place() puts it, instead of falling
                // out of the zone during the 30 steps.
                rb->useGravity = false;
            }
        }
        auto place = [&](float x) {
            if (auto* cc = dynamic_cast<bs::CharacterController*>(collider)) {
                // Move takes a displacement, not a position: from x = -10 to 0 it is given 10.
                cc->Move(glm::vec3(x - moved->transform().Position().x, 0, 0));
            } else {
                moved->transform().SetPosition({x, 0, 0});
            }
        };
        auto* visitorLog = visitor->AddComponent<ContactLog>();

        Steps(5);
        EXPECT_TRUE(zoneLog->triggers.empty());
        place(0);
        // Staying inside for many steps must not add to the single entry.
        Steps(30);
        EXPECT_EQ(zoneLog->triggers, Names{"visitor"});
        EXPECT_EQ(visitorLog->triggers, Names{"zone"});

        place(-10);
        Steps(3);
        place(0);
        Steps(3);
        EXPECT_EQ(zoneLog->triggers.size(), 2u) << "left and came back";

        collider->SetEnabled(false);
        // A step has to pass while the collider is off, so that switching it on again counts as a
        // third entry.
        Steps(1);
        collider->SetEnabled(true);
        Steps(3);
        EXPECT_EQ(zoneLog->triggers.size(), 3u) << "switched off and on inside";
        EXPECT_EQ(visitorLog->triggers.size(), 3u);
        EXPECT_TRUE(zoneLog->collisions.empty());
    }
}

TEST_F(ContactTest, ALandingIsOneCollisionForBothSides) {
    Ground();
    auto* groundLog = ctx.Find("ground")->AddComponent<ContactLog>();
    bs::Rigidbody* box = DynamicBox("box", {0, 3, 0});
    auto* boxLog = box->object().AddComponent<ContactLog>();
    Steps(150);  // falls, bounces a little, settles
    // One entry although the box may bounce: small hops while settling are not new collisions.
    EXPECT_EQ(boxLog->collisions, Names{"ground"});
    EXPECT_EQ(groundLog->collisions, Names{"box"});
    ASSERT_EQ(boxLog->normals.size(), 1u);
    EXPECT_NEAR(boxLog->normals[0].y, 1.0f, 1e-3) << "pointing from the ground towards the box";
    // Each side gets the normal from its own point of view, so the ground's is the reverse of the
    // box's.
    EXPECT_NEAR(groundLog->normals[0].y, -1.0f, 1e-3);
    EXPECT_TRUE(boxLog->triggers.empty());
}

// An acid drop: a falling body whose only collider is a trigger.
TEST_F(ContactTest, AFallingTriggerPassesThroughTheGroundTouchingItOnce) {
    Ground();
    auto* groundLog = ctx.Find("ground")->AddComponent<ContactLog>();
    bs::GameObject* drop = Object("drop", {0, 2, 0});
    drop->AddComponent<bs::Rigidbody>();
    drop->AddComponent<bs::SphereCollider>()->isTrigger = true;
    auto* dropLog = drop->AddComponent<ContactLog>();
    Steps(40);
    // Below the plane, so the ground did not hold it up.
    EXPECT_LT(drop->transform().Position().y, -1.0f);
    EXPECT_EQ(dropLog->triggers, Names{"ground"});
    EXPECT_EQ(groundLog->triggers, Names{"drop"});
    EXPECT_TRUE(groundLog->collisions.empty());
}

// A hazard that removes what enters it, as the game's kill volumes do.
class Remover : public bs::Component {
public:
    // Destroys the object that came in, not the zone, while the contact is still being reported.
    void OnTriggerEnter(bs::Collider& other) override { Ctx().Destroy(&other.object()); }
};

class Witness : public bs::Component {
public:
    // Points at a counter in the test, which can still be read after this component is destroyed
    // with its object.
    int* heard = nullptr;
    void OnTriggerEnter(bs::Collider&) override { ++*heard; }
};

TEST_F(ContactTest, AnObjectDestroyedByATriggerHearsNothingMore) {
    auto* zone = Box("zone", {0, 0, 0}, glm::vec3(4));
    zone->isTrigger = true;
    zone->object().AddComponent<Remover>();
    bs::BoxCollider* victim = Box("victim", {-10, 0, 0});
    int heard = 0;
    victim->object().AddComponent<Witness>()->heard = &heard;
    // Tells after the step whether the object is gone, without touching the object itself.
    bs::Ref<bs::GameObject> ref(&victim->object());
    victim->transform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_TRUE(ref.Missing());
    EXPECT_EQ(heard, 0);
    Steps(5);
    bs::RaycastHit hit;
    // The zone still lies on this ray, but the default query ignores triggers, so a hit could come
    // from the victim's collider alone.
    EXPECT_FALSE(world.Raycast({0, 0, -10}, {0, 0, 1}, hit)) << "its collider left the world with it";
}

}  // namespace

/*
 * Drives the game's hazards in an offline match and reads the harm they leave on bodies, blocks
 * and cameras. The touch tests build a hazard at the origin and a target fifty units away, let a
 * step pass, then carry the target in and out with Touch and read health, deaths or whether the
 * hazard is still there. The bolt and the explosion need no touch: one is struck from a point
 * above its target, the other acts in the frame after it is created. Where touch and bolt cases
 * share one client, a pass destroys what it made before the next begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchFixture.h"
#include "building/Prop.h"
#include "core/DisasterBehaviour.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "disasters/CameraShake.h"
#include "disasters/ColliderKill.h"
#include "disasters/DThunderbolts.h"
#include "disasters/ExplosionShakeTrigger.h"
#include "disasters/HitCollider.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerStatus.h"

namespace {

// The box from Volume reaches one unit from the origin, so a target at z = 50 is clear of it and
// contact starts only when Touch moves the target.
constexpr glm::vec3 kFar{0, 0, 50};

// Hazard volumes at the origin, touched by objects that code moves into them.
class HazardVolumeTest : public ::testing::Test {
protected:
    HazardVolumeTest() {
        client.OpenProfile();
        client.OpenOffline("Ann", GameResources::Game::Classic);
    }
    bs::Context& ctx() { return client.ctx(); }
    void Step(double seconds = 0.1) { RunAlone(client, seconds); }

    // isTrigger is left as it comes. The HitCollider tests turn it on themselves; the first
    // ColliderKill test does not, and expects to find it on at its end.
    bs::GameObject* Volume() {
        bs::GameObject* o = ctx().CreateObject("Hazard");
        o->AddComponent<bs::BoxCollider>()->size = glm::vec3(2.0f);
        return o;
    }
    // The local player's body (this client owns it), far from the hazards.
    PlayerStatus* Body(const std::string& engineTag = "Player", const std::vector<std::string>& tags = {}) {
        bs::GameObject* o = ctx().CreateObject("Body");
        o->SetTag(engineTag);
        o->transform().SetPosition(kFar);
        o->AddComponent<bs::net::NetworkIdentity>();
        o->AddComponent<bs::BoxCollider>();
        if (!tags.empty()) o->AddComponent<MultiTag>()->tags = tags;
        return o->AddComponent<PlayerStatus>();
    }
    // A block far from the hazards; its death is recorded instead of removing it.
    Prop* Block(std::vector<std::string>* deaths, const char* name = "Block") {
        // No box is added here: a caller puts one on the block or on a child of it. The callback
        // keeps both pointers, so the vector must outlive the prop and name must be a string that
        // stays alive, such as a literal.
        bs::GameObject* o = ctx().CreateObject(name);
        o->SetTag("Prop");
        o->transform().SetPosition(kFar);
        auto* prop = o->AddComponent<Prop>();
        prop->SetEventOnDie([deaths, name](Prop&) { deaths->push_back(name); });
        return prop;
    }
    // Moves an object into the hazards at the origin and out again.
    void Touch(bs::GameObject& o) {
        // The step after each move gives physics time to notice it. Leaving ends the contact, so
        // two calls make two separate contacts and not one long one.
        o.transform().SetPosition(glm::vec3(0.0f));
        Step();
        o.transform().SetPosition(kFar);
        Step();
    }

    MatchClient client{"hazards", 11};
};

TEST_F(HazardVolumeTest, ColliderKillKillsAPlayerOnceAndSparesTheSkippedAndTheIgnored) {
    bs::GameObject* hazard = Volume();
    hazard->AddComponent<ColliderKill>()->ignoreFromTags = {"Ghost"};
    struct Case {
        const char* what;
        std::string engineTag;
        std::vector<std::string> tags;
        bool dies;
    };
    const Case cases[] = {
        {"skipped", "SkipOnCollider", {}, false},
        {"ignored by its multi-tag", "Player", {"Hero", "Ghost"}, false},
        {"a player", "Player", {"Hero"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled afresh for each case, so that the check below, that the list is empty exactly
        // when the body dies, does not rest on an earlier case.
        client.Manager().alivePlayers = client.net().PlayerList();
        // The count runs on from case to case, so only the difference is compared. Two touches of
        // a player must add one death, not two.
        const int deaths = SharedPrefsManager::Deaths(ctx());
        PlayerStatus* body = Body(c.engineTag, c.tags);
        Step();
        Touch(body->object());
        Touch(body->object());  // a second contact in the same life
        EXPECT_EQ(body->isDead, c.dies);
        EXPECT_EQ(SharedPrefsManager::Deaths(ctx()), deaths + (c.dies ? 1 : 0));
        EXPECT_EQ(client.Manager().alivePlayers.empty(), c.dies);
        ctx().Destroy(&body->object());
    }
    EXPECT_TRUE(hazard->GetComponent<bs::BoxCollider>()->isTrigger);
}

TEST_F(HazardVolumeTest, ColliderKillEmptiesABlockThroughItsOwnPropOrItsParents) {
    Volume()->AddComponent<ColliderKill>();
    std::vector<std::string> deaths;
    Prop* whole = Block(&deaths, "Whole");
    whole->object().AddComponent<bs::BoxCollider>();
    // The parent has no box of its own. Its child carries the box, so the contact is with an
    // object that has no Prop, and the kill has to climb to the parent.
    Prop* parent = Block(&deaths, "Parent");
    bs::GameObject* part = ctx().CreateObject("Part", &parent->object());
    part->AddComponent<bs::BoxCollider>();
    Step();
    Touch(whole->object());
    Touch(parent->object());
    EXPECT_EQ(whole->GeneralHealth(), 0.0f);
    EXPECT_EQ(parent->GeneralHealth(), 0.0f);
    EXPECT_EQ(deaths, (std::vector<std::string>{"Whole", "Parent"}));
}

TEST_F(HazardVolumeTest, HitColliderDamageGrowsWithTheStageWhenAsked) {
    struct Case {
        bool stageMultiplier;
        int stage;
        const char* engineTag;
        int healthLeft;
    };
    // A body starts at 100, as the skipped row shows. The plain hit takes 40 even at stage 3; with
    // stageMultiplier, stage 0 still takes 40 and stage 3 takes 70, leaving 30.
    const Case cases[] = {
        {false, 3, "Player", 60},
        {true, 0, "Player", 60},
        {true, 3, "Player", 30},
        {true, 3, "SkipOnCollider", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.stageMultiplier ? " with" : " without") +
                     " stage damage, " + c.engineTag);
        DisasterBehaviour::stage(ctx()) = c.stage;
        bs::GameObject* hazard = Volume();
        hazard->GetComponent<bs::BoxCollider>()->isTrigger = true;
        auto* hit = hazard->AddComponent<HitCollider>();
        hit->stageMultiplier = c.stageMultiplier;
        PlayerStatus* body = Body(c.engineTag);
        Step();
        Touch(body->object());
        EXPECT_EQ(body->health.Get(), c.healthLeft);
        ctx().Destroy(&body->object());
        ctx().Destroy(hazard);
        Step();
    }
}

TEST_F(HazardVolumeTest, AHitColliderSetToDestroyGoesAfterTouchingAPlayerOrTheGroundButStaysOnABlock) {
    enum class Other { Player, Ground, Block };
    struct Case {
        const char* what;
        bool destroy;
        Other other;
        bool gone;
    };
    std::vector<std::string> deaths;
    for (const Case c :
         {Case{"player", true, Other::Player, true}, Case{"ground", true, Other::Ground, true},
          Case{"block", true, Other::Block, false}, Case{"ground, kept", false, Other::Ground, false}}) {
        SCOPED_TRACE(c.what);
        bs::GameObject* hazard = Volume();
        hazard->GetComponent<bs::BoxCollider>()->isTrigger = true;
        hazard->AddComponent<HitCollider>()->destroy = c.destroy;
        // The touch may destroy the hazard, after which the raw pointer must not be used. The Ref
        // can still be asked whether the object is gone.
        bs::Ref<bs::GameObject> hazardRef(hazard);
        Prop* block = c.other == Other::Block ? Block(&deaths) : nullptr;
        bs::GameObject* other = c.other == Other::Player ? &Body()->object()
                                : block                  ? &block->object()
                                                         : ctx().CreateObject("Ground");
        if (c.other != Other::Player) {
            other->transform().SetPosition(kFar);
            other->AddComponent<bs::BoxCollider>();
        }
        Step();
        Touch(*other);
        EXPECT_EQ(hazardRef.Missing(), c.gone);
        if (block) {
            EXPECT_EQ(block->KinematicHealth(), 60.0f);
            EXPECT_EQ(block->GeneralHealth(), 360.0f);
        }
        if (auto* h = hazardRef.Get()) ctx().Destroy(h);
        ctx().Destroy(other);
        Step();
    }
}

// A real bolt on the match scene: its burst hurts a body in the open at full strength, while a
// block struck above a body shelters it, is worn down a little and stays where it was placed.
TEST_F(HazardVolumeTest, ABoltKillsInTheOpenButARoofBlockSheltersAndStaysInPlace) {
    DisasterBehaviour::stage(ctx()) = 3;
    bs::GameObject* sky = ctx().CreateObject("Sky");
    auto* bolts = sky->AddComponent<DThunderbolts>();
    bs::net::Network* net = bs::net::Network::Of(ctx());
    ASSERT_TRUE(net);
    struct Case {
        const char* what;
        bool roof;
        int healthLeft;
    };
    for (const Case& c : {Case{"in the open", false, 50}, Case{"under a roof block", true, 100}}) {
        SCOPED_TRACE(c.what);
        const glm::vec3 at{6, 30, 6};  // a floating body well above the map
        PlayerStatus* body = Body();
        body->transform().SetPosition(at);
        // The roof hangs at y = 33, between the body at 30 and the strike point at 70, so the bolt
        // meets it first. The rotation is the identity: w comes first in glm::quat.
        bs::GameObject* roof =
            c.roof ? net->Instantiate("prop_box1", at + glm::vec3(0, 3, 0), glm::quat(1, 0, 0, 0)) : nullptr;
        ASSERT_EQ(roof != nullptr, c.roof);
        Step();
        ASSERT_TRUE(bolts->StrikeFrom(at + glm::vec3(0, 40, 0)));
        Step(1.0);
        EXPECT_EQ(body->health.Get(), c.healthLeft);
        if (roof) {
            auto* prop = roof->GetComponent<Prop>();
            ASSERT_TRUE(prop);
            EXPECT_EQ(prop->GeneralHealth(), 398.0f);
            EXPECT_EQ(prop->KinematicHealth(), 100.0f);
            EXPECT_NEAR(roof->transform().Position().y, at.y + 3, 1e-3f);
            ctx().Destroy(roof);
        }
        ctx().Destroy(&body->object());
        Step();
    }
}

TEST_F(HazardVolumeTest, AnExplosionShakesNearbyCamerasLessWithDistanceAndNotFromFortyUnits) {
    struct Case {
        float distance;
        bool ignore;
        float amount;  // < 0: no shake at all
    };
    // The strength falls in a straight line to nothing at 40 units: 0.3 * (1 - 20 / 40) = 0.15. At
    // 60 it must be 0 and not negative. Far cameras still get a CameraShake, only without
    // strength; the one tagged IgnoreExplosion gets no component.
    const Case cases[] = {
        {0, false, 0.3f}, {20, false, 0.15f}, {40, false, 0}, {60, false, 0}, {0, true, -1}};
    std::vector<bs::GameObject*> cameras;
    for (const Case& c : cases) {
        bs::GameObject* cam = ctx().CreateObject("Camera");
        cam->transform().SetPosition(glm::vec3(c.distance, 0, 0));
        cam->AddComponent<bs::Camera>();
        if (c.ignore) cam->AddComponent<MultiTag>()->AddTag("IgnoreExplosion");
        cameras.push_back(cam);
    }
    ctx().CreateObject("Explosion")->AddComponent<ExplosionShakeTrigger>();
    ctx().Frame(MatchView::kDt);
    for (size_t i = 0; i < cameras.size(); ++i) {
        SCOPED_TRACE("camera at " + std::to_string(cases[i].distance));
        auto* shake = cameras[i]->GetComponent<CameraShake>();
        ASSERT_EQ(shake != nullptr, cases[i].amount >= 0);
        if (!shake) continue;
        EXPECT_NEAR(shake->shakeAmount, cases[i].amount, 1e-6);
        // The frame that adds the shake also runs it once, so one kDt of its second is already
        // spent.
        EXPECT_FLOAT_EQ(shake->shakeDuration, 1.0f - MatchView::kDt);
    }
    Step(0.5);
    EXPECT_NE(cameras[0]->transform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(cameras[2]->transform().Position(), glm::vec3(40, 0, 0));
    // The first frame, 0.5 and 0.6 make just over 1.1 seconds, past the shake's one second, so the
    // component must be gone from the cameras.
    Step(0.6);
    for (bs::GameObject* cam : cameras) EXPECT_EQ(cam->GetComponent<CameraShake>(), nullptr);
}

}  // namespace

// The prop hunt mode on the real gameplay scene with one to four clients in a
// room: the master starts it from the waiting panel, part of the room becomes
// props at the "PropSpawn" point, the others are let out of the hunters' room
// as hunters after the countdown, and the hunt ends with the last prop caught
// (shot with the gun, or gone from the room) or with the clock.

#include <cmath>

#include "ModeRoom.h"
#include "core/ModeManager.h"
#include "core/MultiTag.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "modes/MPropController.h"
#include "modes/MPropHunter.h"
#include "platform/engine/Camera.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/AliveControls.h"
#include "player/CameraController.h"
#include "player/HitMarker.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

using Norrin::GameModes::MPropController;
using Norrin::GameModes::MPropHunter;

namespace {

constexpr int kPropHunt = GameResources::Game::PropHunt;

// Builds the clock texts from one second count down to another, both ends included: Counting(14,
// 0) gives the fifteen texts "00:14" to "00:00", and Counting(179, 0) starts at "02:59". If from
// is below to, the list is empty.
std::vector<std::string> Counting(int from, int to) {
    std::vector<std::string> out;
    for (int s = from; s >= to; --s)
        out.push_back(ModeManager::TwoDigits(s / 60) + ":" + ModeManager::TwoDigits(s % 60));
    return out;
}

// The tests treat the first client to enter, room.front(), as the master and read the lists of
// props and hunters from its MPropHunter.
class PropHuntTest : public ModeRoomTest {
protected:
    // Clients enter one after another with consecutive seeds, so Room(4, 110) uses 110 to 113 and
    // the order of the result is the order of joining. Changing a seed or the order can change who
    // is drawn as what.
    std::vector<MatchView*> Room(int n, uint64_t seed = 100) {
        std::vector<MatchView*> room;
        for (int i = 0; i < n; ++i)
            room.push_back(&Enter("P" + std::to_string(i + 1), kPropHunt, seed + static_cast<uint64_t>(i)));
        world.Run(3);  // the player waiter's first look at the room
        return room;
    }
    // Throws when there is none, because a function that returns a reference has no null to give
    // back and gtest's ASSERT macros work only in functions returning void.
    static MPropHunter& Hunter(MatchView& v) {
        auto* h = v.ctx().FindObjectOfType<MPropHunter>();
        if (!h) throw std::runtime_error("no MPropHunter on " + v.ctx().Name());
        return *h;
    }
    // The result is dereferenced at once, so the client's gameplay scene has to be loaded before
    // this is called.
    static MPropController& Props(MatchView& v) { return *v.ctx().FindObjectOfType<MPropController>(); }
    // The master presses the waiting panel's button, then the countdown runs to its end.
    std::vector<Recorded> StartHunt(const std::vector<MatchView*>& room) {
        MatchView& master = *room.front();
        EXPECT_TRUE(master.Shown("Canvas/WaitingPlayers/Dialog"))
            << "the master starts the hunt from the panel";
        bs::GameObject* button = master.ctx().Find("Canvas/WaitingPlayers/Dialog/HideButton");
        EXPECT_NE(button, nullptr);
        if (button) button->GetComponent<bs::Button>()->Click();
        // 15.5 seconds cover the countdown's fifteen texts, 00:14 to 00:00, and leave a moment for
        // the roles and the door. The result has one entry for each client, in the order of the
        // room.
        return Record(room, 15.5, [&] { world.Step(); });
    }
    // Looks through every banner kept so far, not just the latest. Once a second round has
    // started, a banner from the first still answers true, so a test over several rounds has to
    // compare counts instead.
    static bool Banner(MatchView& v, const std::string& text) { return Count(v.bannersShown, text) > 0; }
    // The object the player controls at the moment: for a prop this is the prop body, for the
    // others the person. Ask again after a change of role, since the object is then a different
    // one.
    static bs::GameObject* Me(MatchView& v) {
        return PlayerController::GetPlayerController(v.ctx())->CharacterObject();
    }
    // True only if every AliveControls on the client hides the hands. With none in the scene the
    // answer is true as well.
    static bool HandsHidden(MatchView& v) {
        for (AliveControls* c : v.ctx().FindObjectsOfType<AliveControls>())
            if (!c->HandsHidden()) return false;
        return true;
    }
    static bool FireButtonWorks(MatchView& v) {
        return v.ctx().Find("FireButton")->GetComponent<bs::Button>()->Enabled();
    }
};

// The parameter is the number of clients in the room.
class PropHuntSplit : public PropHuntTest, public ::testing::WithParamInterface<int> {};

TEST_P(PropHuntSplit, PropsAndHuntersAreDrawnOnceEachAndTheDoorOpensAfterTheCountdown) {
    const int n = GetParam();
    // Half the room, rounded down, but at least one: 1 client gives 1 prop and no hunter, 3 give 1
    // prop and 2 hunters, 4 give 2 of each.
    const size_t props = n == 1 ? 1 : static_cast<size_t>(n / 2);
    std::vector<MatchView*> room = Room(n);
    EXPECT_EQ(
        room.front()->ctx().Find("Canvas/WaitingPlayers/Dialog/Message")->GetComponent<bs::Text>()->text,
        MPropHunter::WAITING_MESSAGE);
    std::vector<Recorded> countdown = StartHunt(room);

    // The spawn point is taken from the master's scene and compared below with bodies on the other
    // clients, which works because all of them load the same scene.
    bs::GameObject* spawn = MultiTag::FindFirst(room.front()->ctx(), MPropController::TAG_PROP_SPAWN);
    ASSERT_NE(spawn, nullptr);
    // Each client knows its own role only through its banner, so the roles are counted over the
    // whole room and compared with the expected split after the loop.
    size_t madeProps = 0, madeHunters = 0;
    for (size_t i = 0; i < room.size(); ++i) {
        MatchView& v = *room[i];
        SCOPED_TRACE(v.ctx().Name());
        EXPECT_EQ(countdown[i].times, Counting(14, 0));
        EXPECT_FALSE(v.ctx().FindObjectOfType<RPCs_NorrinBehaviour>()->hunterDoor->ActiveSelf());
        // Counts the bodies in this client's own scene, so a prop that was not passed on to one of
        // the clients is noticed there.
        EXPECT_EQ(MultiTag::CountObjectsWithTag(v.ctx(), MPropController::TAG_PROP_PLAYER),
                  static_cast<int>(props))
            << "every client sees every prop body";
        const bool prop = Banner(v, "You are a Prop"), hunter = Banner(v, "You are a Hunter");
        EXPECT_NE(prop, hunter) << "each player is exactly one of the two";
        EXPECT_LE(Count(v.bannersShown, "You are a Hunter"), 1u);
        if (prop) {
            ++madeProps;
            bs::GameObject* body = Props(v).PropBody();
            ASSERT_NE(body, nullptr);
            const std::string name = body->Name();
            // The body's name only has to contain one of the listed names, so anything added
            // before or after it does not matter.
            EXPECT_NE(
                std::find_if(MPropController::propHuntNames.begin(), MPropController::propHuntNames.end(),
                             [&](const char* p) { return name.find(p) != std::string::npos; }),
                MPropController::propHuntNames.end())
                << name;
            // The slots lie within the radius around the spawn point; the extra 1.5 leaves room
            // for the body to settle.
            EXPECT_LT(glm::distance(body->transform().Position(), spawn->transform().Position()),
                      MPropController::kSpawnSlotRadius + 1.5f);
            EXPECT_EQ(PlayerController::GetPlayerController(v.ctx())->CharacterObject(), body);
            EXPECT_TRUE(CameraController::GetCameraController(v.ctx())->thirdViewMode);
            EXPECT_TRUE(HandsHidden(v)) << "a prop can neither shoot nor build";
            EXPECT_FALSE(FireButtonWorks(v));
        }
        if (hunter) {
            ++madeHunters;
            EXPECT_FALSE(HandsHidden(v));
            EXPECT_TRUE(FireButtonWorks(v));
            bs::GameObject* me = Me(v);
            ASSERT_NE(me, nullptr);
            EXPECT_LT(
                glm::distance(me->transform().Position(), Hunter(v).hunterSpawn->transform().Position()),
                1.5f);
        }
    }
    EXPECT_EQ(madeProps, props);
    EXPECT_EQ(madeHunters, static_cast<size_t>(n) - props);
    // The master's own lists have to agree with what the clients were told by their banners.
    const MPropHunter& master = Hunter(*room.front());
    EXPECT_EQ(master.propPlayers.size(), props);
    EXPECT_EQ(master.hunterPlayers.size(), static_cast<size_t>(n) - props);
}

INSTANTIATE_TEST_SUITE_P(RoomOf, PropHuntSplit, ::testing::Values(1, 3, 4));

// Points the hunter's gun at a thing on the hunter's client and fires once per damage step.
void FireAt(MatchView& hunter, bs::GameObject& target, int shots) {
    // A failed ASSERT here leaves only this helper, not the test that called it; the failure is
    // still recorded.
    bs::Camera* camera = CameraController::currentCamera(hunter.ctx()).Get();
    WeaponManager* gun = WeaponManager::staticWeaponManagerReference(hunter.ctx()).Get();
    ASSERT_TRUE(camera && gun);
    for (int i = 0; i < shots; ++i) {
        // Read again for each shot, so the aim follows the target if a hit moves it. The world is
        // not stepped between shots.
        const glm::vec3 at = target.transform().Position();
        // The small step in z keeps the view from being exactly vertical, where looking at a point
        // has no defined up direction.
        camera->transform().SetPosition(at + glm::vec3(0, 6, 0.01f));  // from above: nothing else in the way
        camera->transform().LookAt(at);
        gun->FireParticle();
    }
}

// The copy on the hunter's client of the prop body that player plays.
bs::GameObject* PropOf(MatchView& hunter, int ownerOfProp) {
    // Several bodies can carry the tag, so the owner's actor number picks the right one. Returns
    // null if that player has no prop body on this client.
    for (MultiTag* t : MultiTag::FindMultiTagsContainingTag(hunter.ctx(), MPropController::TAG_PROP_PLAYER))
        if (t->object().GetComponent<bs::net::NetworkIdentity>()->OwnerActorNr() == ownerOfProp)
            return &t->object();
    return nullptr;
}

// The steps build on each other: a decoy and a prop are shot to compare the hit marker, one prop
// is shot down, the other leaves, and the same room then plays a second round.
TEST_F(PropHuntTest, HuntersWinWhenTheLastPropIsShotOrGone) {
    std::vector<MatchView*> room = Room(4);
    StartHunt(room);
    MPropHunter& master = Hunter(*room.front());
    ASSERT_EQ(master.propPlayers.size(), 2u);
    MatchView* hunter = nullptr;
    std::vector<MatchView*> props;
    // Both branches have to be void, as push_back is, hence the cast. With two hunters in the
    // room, the later one in joining order is kept, and either would do.
    for (MatchView* v : room) (Banner(*v, "You are a Prop") ? props.push_back(v) : void(hunter = v));
    ASSERT_EQ(props.size(), 2u);

    // A barrel of the map's own takes the shot and shows no hit; a prop player shows one.
    const HitMarker* marker = hunter->ctx().FindObjectOfType<HitMarker>();
    // The marker belongs to the shooter's client, so it is read there and not on the prop's.
    ASSERT_NE(marker, nullptr);
    bs::GameObject* mapProps = hunter->ctx().Find("PropHuntMode/PropHuntArena/HidingGround/Decoys");
    ASSERT_NE(mapProps, nullptr);
    FireAt(*hunter, mapProps->transform().Child(0)->Object(), 1);
    EXPECT_FALSE(marker->Showing());
    // The target has to be the copy on the hunter's client, because the gun fires in that client's
    // scene.
    bs::GameObject* prop = PropOf(*hunter, props[0]->net().LocalActor());
    ASSERT_NE(prop, nullptr);
    // The hunter walks up to the prop (a shot counts only from within the gun's reach), and the
    // prop's client sees it come.
    bs::GameObject* hunterBody = Me(*hunter);
    ASSERT_NE(hunterBody, nullptr);
    auto* mover = hunterBody->GetComponent<bs::CharacterController>();
    // The controller is off while the body is placed and on again before the world runs, so this
    // is a jump to the spot and not a walk that could be stopped on the way.
    mover->SetEnabled(false);
    hunterBody->transform().SetPosition(prop->transform().Position() + glm::vec3(4, 0, 0));
    mover->SetEnabled(true);
    world.Run(0.5);
    FireAt(*hunter, *prop, 1);
    EXPECT_TRUE(marker->Showing());
    // Lets the marker run out, which also shows that it goes away by itself.
    world.Run(HitMarker::kShowSeconds + 0.1);
    EXPECT_FALSE(marker->Showing());

    // The first prop is shot down with the gun: its body leaves the room, the hunt goes on.
    FireAt(*hunter, *prop, 9);
    // With the shot above that makes ten. The body is awaited on the prop's own client, so this
    // also covers the way from the shooter to the owner.
    ASSERT_TRUE(RunUntil([&] { return Props(*props[0]).PropBody() == nullptr; }, 5));
    EXPECT_TRUE(Banner(*props[0], "You die"));
    // One of the two props is left, so the master must have taken the dead one off its list
    // without ending the hunt.
    world.Run(1);
    EXPECT_EQ(master.propPlayers.size(), 1u);
    EXPECT_FALSE(master.Finished());

    // The last prop leaves the room: the hunters have won.
    world.RemoveClient(props[1]->ctx());
    // The loops below call ctx() on everyone in the room, so the view of the removed client has to
    // go from the list.
    std::erase(room, props[1]);
    ASSERT_TRUE(RunUntil([&] { return master.Finished(); }, 3));
    // The master decides the end; the others need a moment to get the banner.
    world.Run(0.5);
    for (MatchView* v : room) {
        EXPECT_EQ(Count(v->bannersShown, "Hunters Won"), 1u) << v->ctx().Name();
        EXPECT_EQ(Count(v->bannersShown, "Props Won"), 0u) << v->ctx().Name();
    }

    // A few seconds later everyone is a person in the waiting area again, the door closed,
    // and the master's panel starts the next round.
    world.Run(MPropHunter::kRoundOverSeconds);
    // The half second above comes on top of the round's own pause, so the reset has happened by
    // now, and exactly once.
    ASSERT_EQ(master.RoundsOver(), 1);
    EXPECT_FALSE(master.Started());
    const glm::vec3 waiting =
        PlayerController::GetPlayerController(room.front()->ctx())->waitArea->transform().Position();
    for (MatchView* v : room) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_TRUE(Banner(*v, MPropHunter::NEXT_ROUND_BANNER));
        bs::GameObject* me = Me(*v);
        ASSERT_NE(me, nullptr);
        // A prop body was the character of some of these players, so each must have been given a
        // person again.
        EXPECT_NE(me->GetComponent<WeaponManager>(), nullptr) << "a person again, with the gun";
        EXPECT_LT(glm::distance(me->transform().Position(), waiting), 2.0f);
        EXPECT_FALSE(CameraController::GetCameraController(v->ctx())->thirdViewMode);
        EXPECT_FALSE(PlayerStatus::currentPlayerStatus(v->ctx())->isDead);
        EXPECT_TRUE(v->ctx().FindObjectOfType<RPCs_NorrinBehaviour>()->hunterDoor->ActiveSelf());
        EXPECT_EQ(MultiTag::CountObjectsWithTag(v->ctx(), MPropController::TAG_PROP_PLAYER), 0);
    }
    // The banners of the first round are still in the lists, so the second draw is seen as a rise
    // in the total.
    auto propBanners = [&] {
        size_t n = 0;
        for (MatchView* v : room) n += Count(v->bannersShown, "You are a Prop");
        return n;
    };
    const size_t propsBefore = propBanners();
    world.Run(1);
    StartHunt(room);
    EXPECT_TRUE(master.Started());
    // Three players are left, and half of three rounded down is one prop, which leaves two
    // hunters.
    EXPECT_EQ(propBanners(), propsBefore + 1) << "one of the three is drawn as the prop";
    EXPECT_EQ(master.propPlayers.size(), 1u);
    EXPECT_EQ(master.hunterPlayers.size(), 2u);
}

TEST_F(PropHuntTest, EveryPropStandsOnTheGroundAtItsOwnPlaceNearTheSpawn) {
    // These seeds give a crate and a barrel: the crate, the widest, once fell through the
    // ground when it was made inside the other prop's body.
    std::vector<MatchView*> room = Room(4, 110);
    StartHunt(room);
    // Time for a body that does not rest on the ground to fall below it, which the height check
    // then catches.
    world.Run(3);
    std::vector<std::string> names;
    std::vector<glm::vec3> places;
    for (MatchView* v : room) {
        bs::GameObject* body = Props(*v).PropBody();
        // Hunters have no prop body and are passed over.
        if (!body) continue;
        SCOPED_TRACE(body->Name());
        names.push_back(body->Name());
        EXPECT_FALSE(body->GetComponent<PlayerStatus>()->isDead);
        EXPECT_FALSE(Banner(*v, "You die"));
        const glm::vec3 at = body->transform().Position();
        EXPECT_GT(at.y, 0.0f);
        EXPECT_LT(at.y, 1.5f);
        // Each place is compared with those found before it, so every pair is checked once.
        for (const glm::vec3& other : places) EXPECT_GT(glm::distance(at, other), 1.5f);
        places.push_back(at);
    }
    // Without this the loop above would pass even if no prop had been made.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n.find("SM_Prop_Crate_01") == 0;
    })) << "the seeds no longer give a crate: pick others";
}

// Two players give one prop and one hunter, so the late player has to bring the hunters to two and
// must not be drawn as a prop.
TEST_F(PropHuntTest, APlayerWhoJoinsDuringTheHuntIsLetOutAsAHunter) {
    std::vector<MatchView*> room = Room(2);
    StartHunt(room);
    MPropHunter& master = Hunter(*room.front());
    ASSERT_EQ(master.hunterPlayers.size(), 1u);
    // The reference stays valid when more clients enter, since the views are held through unique
    // pointers.
    MatchView& late = Enter("Late", kPropHunt, 200);
    ASSERT_TRUE(RunUntil([&] { return Banner(late, "You are a Hunter"); }, 5));
    world.Run(0.5);
    EXPECT_EQ(master.hunterPlayers.size(), 2u);
    EXPECT_FALSE(late.ctx().FindObjectOfType<RPCs_NorrinBehaviour>()->hunterDoor->ActiveSelf())
        << "the door is open for the late hunter too";
    bs::GameObject* me = Me(late);
    ASSERT_NE(me, nullptr);
    EXPECT_LT(glm::distance(me->transform().Position(), Hunter(late).hunterSpawn->transform().Position()),
              1.5f);
    // A new hunter must not end the running hunt.
    EXPECT_FALSE(master.Finished());
}

TEST_F(PropHuntTest, WithNobodyAtThePanelTheHuntStartsByItselfAndThePropsWinWhenTheClockRunsOut) {
    std::vector<MatchView*> room = Room(2);
    EXPECT_TRUE(room.front()->Shown("Canvas/WaitingPlayers/Dialog"));
    // Nobody presses the button here. The wait is limited to the automatic start's own delay, so a
    // later start fails the test.
    ASSERT_TRUE(RunUntil([&] { return Hunter(*room.front()).Started(); }, MPropHunter::kAutoStartSeconds));
    EXPECT_FALSE(room.front()->Shown("Canvas/WaitingPlayers"));
    // The countdown writes to the same clock, so it is run off before recording starts and only
    // the hunt's own time is recorded.
    world.Run(15.5);
    // The hunt's clock needs about 180 seconds; the rest would show a text written after 00:00.
    std::vector<Recorded> hunt = Record(room, 185, [&] { world.Step(); });
    for (size_t i = 0; i < room.size(); ++i) {
        SCOPED_TRACE(room[i]->ctx().Name());
        EXPECT_EQ(hunt[i].times, Counting(179, 0)) << "from modeDuration down to 00:00, nothing after";
        EXPECT_EQ(Count(room[i]->bannersShown, "Props Won"), 1u);
        EXPECT_EQ(Count(room[i]->bannersShown, "Hunters Won"), 0u);
    }
    // The spare seconds may be enough for the round to be reset, so a hunt just finished and one
    // round already over both count.
    EXPECT_TRUE(Hunter(*room.front()).Finished() || Hunter(*room.front()).RoundsOver() == 1);
}

// The same button is pressed in Classic, so only the room's mode can keep the hunt from starting.
TEST_F(PropHuntTest, InAnotherModeThePanelStartsNoHunt) {
    MatchView& ann = Enter("Ann", GameResources::Game::Classic);
    ann.ctx().Find("Canvas/WaitingPlayers/Dialog/HideButton")->GetComponent<bs::Button>()->Click();
    world.Run(2);
    EXPECT_FALSE(Hunter(ann).Started());
    EXPECT_EQ(Count(ann.bannersShown, "You are a Prop"), 0u);
    EXPECT_EQ(ann.ctx().Find("PropHuntMode/PropHuntArena"), nullptr)
        << "the hunters' room is shown only in prop hunt";
}

}  // namespace

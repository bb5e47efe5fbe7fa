/*
 * Plays prop hunt for a bot, as a prop that walks to a hiding place and then stays still, or as a
 * hunter that leaves a closed room, looks for props and shoots. Step is the way in for a frame: it
 * learns the map once, then picks the side by whether the body has a weapon manager. The hunter's
 * frame is a chain that ends at the first stage with something to do. Glance fills the list of
 * seen things, Target picks from it, and Shoot writes its verdict back into it. The brain's hands
 * must exist before Step runs.
 */
#include "bots/PropHuntPlay.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "bots/BotBrain.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraController.h"
#include "player/HitMarker.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

namespace {
// What a player who has played this map knows of it: where its props and its covers stand.
constexpr const char* kHidingGround = "PropHuntMode/PropHuntArena/HidingGround";
constexpr const char* kMapProps = "PropHuntMode/PropHuntArena/HidingGround/Decoys";
constexpr float kSearchStep = 20.0f;
constexpr float kSpinDegreesPerSecond = 140.0f;
// Time for one full turn: 360 / 140 is about 2.6 seconds.
constexpr double kSpinSeconds = 360.0 / kSpinDegreesPerSecond;
constexpr float kSameSpot = 0.5f;
constexpr double kLostSeconds = 3.0;
constexpr float kRoomHalf = 5.2f;

// Yaw 0 points along +z and 90 along +x, which is why x comes first in atan2.
float YawTo(const glm::vec3& d) {
    return glm::degrees(std::atan2(d.x, d.z));
}
// Distance over the ground; height is left out, so a target above or below can still count as
// reached.
float Flat(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
// Half the wider ground side of a box collider in world scale: a box 2 by 3 at scale 1 gives 1.5.
// Other shapes, or no collider, count as 0.5.
float HalfWidth(const bs::GameObject& o) {
    const bs::Collider* c = o.GetComponent<bs::Collider>();
    if (!c || c->Shape().kind != bs::ShapeDesc::Kind::Box) return 0.5f;
    const glm::vec3 s = c->Shape().size * o.transform().LossyScale();
    return 0.5f * std::max(s.x, s.z);
}
}  // namespace

// Colours closer than 0.01 count as equal, so small float differences do not split one kind of
// prop in two.
bool PropHuntPlay::Look::operator==(const Look& o) const {
    return mesh == o.mesh && glm::length(color - o.color) < 0.01f;
}

PropHuntPlay::PropHuntPlay(BotBrain& brain) : brain_(brain) {}

std::optional<PropHuntPlay::Look> PropHuntPlay::LookOf(const bs::GameObject& object) {
    const bs::GameObject* model = object.Find("Model");
    const bs::render::MeshRenderer* mesh = model ? model->GetComponent<bs::render::MeshRenderer>() : nullptr;
    if (!mesh) return std::nullopt;
    return Look{static_cast<int>(mesh->mesh), mesh->color};
}

void PropHuntPlay::LearnTheMap() {
    bs::Context& ctx = brain_.Ctx();
    bs::GameObject* props = ctx.Find(kMapProps);
    bs::GameObject* ground = ctx.Find(kHidingGround);
    // learned_ stays false here, so Step tries again next frame until both roots are found.
    if (!props || !ground) return;
    learned_ = true;
    // Not every player remembers every barrel of the map.
    for (bs::Transform* child : props->transform().Children()) {
        const std::optional<Look> look = LookOf(child->Object());
        if (!look) continue;
        const glm::vec3 at = child->Position();
        mapProps_.push_back({at, *look, HalfWidth(child->Object())});
        // One entry per distinct look; Glance uses this list to decide what could be a prop at
        // all.
        if (std::find(looks_.begin(), looks_.end(), *look) == looks_.end()) looks_.push_back(*look);
        // A prop that is not remembered still serves as a hiding twin and a search place, but
        // Glance will find it suspicious at first sight.
        if (ctx.random().Value() < brain_.skill_.mapMemory) remembered_.push_back(at);
    }
    // Covers need just a place and a width, so their look stays at its default.
    for (bs::Transform* child : ground->transform().Children())
        if (child->Object().GetComponent<bs::Collider>())
            hideouts_.push_back({child->Position(), Look{}, HalfWidth(child->Object())});
}

// Drops what was seen and what was left to search. What was learned of the map stays, because
// LearnTheMap does not run again.
void PropHuntPlay::NewRound() {
    hunting_ = false;
    doorLeg_ = 0;
    seen_.clear();
    target_ = {};
    goingTo_.reset();
    waypoints_.clear();
    grid_.clear();
    shotAt_ = -1;
}

void PropHuntPlay::Step(bs::GameObject& body) {
    if (!learned_) LearnTheMap();
    if (!body.GetComponent<WeaponManager>()) return StepProp(body);
    // With the old prop body forgotten, the next prop body counts as new and gets a fresh hiding
    // place.
    propBody_ = {};
    StepHunter();
}

// ---------------------------------------------------------------- as a prop

void PropHuntPlay::StepProp(bs::GameObject& body) {
    BotHands& hands = *brain_.hands_;
    bs::Context& ctx = brain_.Ctx();
    // A different body means a new turn as a prop. The hiding place is chosen once here, and must
    // be set before the walk below reads it.
    if (&body != propBody_.Get()) {
        propBody_ = bs::Ref<bs::GameObject>(&body);
        NewRound();
        hideAt_ = ChooseHidingPlace(body);
        hidden_ = false;
        lastAt_ = body.transform().Position();
        movedAt_ = ctx.time().Now();
        ctx.log().Info("bot: a prop, hiding at (" + std::to_string(static_cast<int>(hideAt_->x)) + ", " +
                       std::to_string(static_cast<int>(hideAt_->z)) + ")");
    }
    if (hidden_) return hands.Stop();  // a prop that moves is a prop that is found
    const glm::vec3 at = body.transform().Position();
    const double now = ctx.time().Now();
    // Only a move of more than 0.3 from the last marked spot restarts the 2.5 second clock, so
    // trembling against a wall does not count as progress.
    if (glm::length(at - lastAt_) > 0.3f) {
        lastAt_ = at;
        movedAt_ = now;
    }
    // Arrived, or something in the way it cannot get round: it stays where it is.
    if (WalkAsProp(*hideAt_, 0.6f) || now - movedAt_ > 2.5) {
        hidden_ = true;
        hands.Stop();
        brain_.LogAt("hiding");
    }
}

// Picks a spot by skill, at the height the body stands at now. An expert without a twin, or an
// average bot without covers, falls through to the novice's choice: 4 to 9 units away in a random
// direction.
glm::vec3 PropHuntPlay::ChooseHidingPlace(bs::GameObject& body) {
    bs::Context& ctx = brain_.Ctx();
    const glm::vec3 from = body.transform().Position();
    const std::optional<Look> mine = LookOf(body);
    // Beside the map's own props of its kind a good player is one of many; a novice
    // stops in the open not far from where it appeared.
    std::vector<const MapProp*> twins;
    // Twins are map props with the same look as this body, less than 30 units away over the
    // ground.
    for (const MapProp& p : mapProps_)
        if (mine && p.look == *mine && Flat(p.at, from) < 30.0f) twins.push_back(&p);
    // A random angle within a full turn in radians makes side a unit vector on the ground.
    const float angle = ctx.random().Range(0.0f, 6.2831853f);
    const glm::vec3 side(std::cos(angle), 0.0f, std::sin(angle));
    const int level = brain_.skill_.level;
    if (level == BotSkill::kExpert && !twins.empty()) {
        const MapProp& p = *twins[static_cast<size_t>(ctx.random().Range(0, static_cast<int>(twins.size())))];
        // The gap is added to the prop's half width, so the spot clears its side: a half width of
        // 0.5 puts it 1.6 from the centre.
        return glm::vec3(p.at.x, from.y, p.at.z) + side * (p.half + 1.1f);
    }
    if (level == BotSkill::kAverage && !hideouts_.empty()) {
        const MapProp& c =
            hideouts_[static_cast<size_t>(ctx.random().Range(0, static_cast<int>(hideouts_.size())))];
        return glm::vec3(c.at.x, from.y, c.at.z) + side * (c.half + 1.2f);
    }
    return from + side * ctx.random().Range(4.0f, 9.0f);
}

bool PropHuntPlay::WalkAsProp(const glm::vec3& target, float reach) {
    BotHands& hands = *brain_.hands_;
    const glm::vec3 feet = brain_.Feet();
    const glm::vec3 d = target - feet;
    if (Flat(target, feet) <= reach) {
        hands.Stop();
        return true;
    }
    // Seen from behind, the body walks where the view looks: turn the view, then go.
    const float left = hands.TurnView(YawTo(d));
    // It goes forward once the view is within 35 degrees of the target. TurnView gives 180 when
    // there is no camera to turn, so the body then stands still.
    hands.Move(glm::vec2(0.0f, left < 35.0f ? 1.0f : 0.0f));
    return false;
}

// ---------------------------------------------------------------- as a hunter

void PropHuntPlay::StepHunter() {
    BotHands& hands = *brain_.hands_;
    propBody_ = {};
    if (!brain_.OutsideWaitingArea()) {  // between rounds: wait for the next one
        // NewRound clears both marks, so the reset happens once and not on every frame of the
        // wait.
        if (hunting_ || doorLeg_ != 0) NewRound();
        return hands.Stop();
    }
    // True means it still waits in the room or is on its way out, and that takes up the whole
    // frame.
    if (LeaveTheRoom()) return;
    hunting_ = true;
    bs::GameObject* body = brain_.Body();
    if (!body) return;
    Glance(*body);
    // The pointer leads into seen_, so it must not be kept past this frame: the next Glance may
    // erase entries or grow the list.
    if (Seen* target = Target()) return Shoot(*target);
    Search();
}

// A door without a parent is treated as no door, because the parent's position serves as the
// centre of the room.
bs::GameObject* PropHuntPlay::HuntersDoor() const {
    auto* calls = brain_.Ctx().FindObjectOfType<RPCs_NorrinBehaviour>();
    bs::GameObject* door = calls ? calls->hunterDoor.Get() : nullptr;
    return door && door->Parent() ? door : nullptr;
}

// Tests a square around the room's centre and ignores height. With margin 0 it reaches 5.2 to each
// side, with Search's margin of 3 it reaches 8.2.
bool PropHuntPlay::InHuntersRoom(const glm::vec3& at, float margin) const {
    bs::GameObject* door = HuntersDoor();
    if (!door) return false;
    const glm::vec3 centre = door->Parent()->transform().Position();
    const float half = kRoomHalf + margin;
    return std::fabs(at.x - centre.x) < half && std::fabs(at.z - centre.z) < half;
}

// Returns true while leaving still needs the frame. doorLeg_ counts the way out: 0 not begun, 1 to
// the doorway, 2 to a point 4 units beyond it, 3 done.
bool PropHuntPlay::LeaveTheRoom() {
    // Hunters wait in a closed room whose door goes away when the hunt begins.
    bs::Context& ctx = brain_.Ctx();
    bs::GameObject* door = HuntersDoor();
    if (!door) return false;
    const glm::vec3 centre = door->Parent()->transform().Position();
    const glm::vec3 feet = brain_.Feet();
    // A hunter already outside has nothing to leave. Once a leg has begun the position no longer
    // decides, or it would stop as soon as it crossed the room's edge.
    if (!InHuntersRoom(feet, 0.0f) && doorLeg_ == 0) return false;
    if (door->ActiveSelf()) {
        brain_.hands_->Stop();
        return true;
    }
    const glm::vec3 doorway = door->transform().Position();
    glm::vec3 out = doorway - centre;
    out.y = 0.0f;
    // A door right at the centre gives no direction, and normalizing a zero vector would give NaN,
    // so -z stands in.
    out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(0, 0, -1);
    if (doorLeg_ == 0) {
        doorLeg_ = 1;
        ctx.log().Info("bot: the door is open, out to hunt");
    }
    // The doorway comes first so that it passes through the opening and does not head for the wall
    // beside it. Reaching it lets the second leg start in the same frame.
    if (doorLeg_ == 1 && brain_.WalkTo(glm::vec3(doorway.x, feet.y, doorway.z), 0.8f)) doorLeg_ = 2;
    if (doorLeg_ == 2 && brain_.WalkTo(doorway + out * 4.0f, 0.8f)) {
        doorLeg_ = 3;
        brain_.LogAt("left the hunters' room");
        return false;
    }
    return doorLeg_ < 3;
}

// Answers whether a player could see the object now: within range, inside the screen, and with a
// free line from the eye.
bool PropHuntPlay::Visible(bs::GameObject& object, const glm::vec3& centre) const {
    bs::Context& ctx = brain_.Ctx();
    bs::Camera* camera = CameraController::currentCamera(ctx).Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    if (!camera || !world) return false;
    const glm::vec3 eye = camera->transform().Position();
    const glm::vec3 d = centre - eye;
    const float distance = glm::length(d);
    if (distance > kSightRange || distance < 1e-3f) return false;
    // On screen...
    const glm::vec3 s = camera->WorldToScreenPoint(centre);
    const bs::Screen& screen = ctx.screen();
    // The depth test is needed because a point behind the camera can still project inside the
    // screen's bounds.
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > static_cast<float>(screen.width) ||
        s.y > static_cast<float>(screen.height))
        return false;
    // ...and nothing in front of it.
    bs::RaycastHit hit;
    if (!world->Raycast(eye, d / distance, hit, distance + 0.5f)) return true;
    const bs::GameObject* first = hit.object();
    bs::GameObject* me = brain_.Body();
    // The ray may hit a child's collider, so the parents are climbed until the object or its own
    // body turns up.
    for (const bs::GameObject* o = first; o; o = o->Parent()) {
        if (o == &object) return true;
        if (o == me) return true;  // its own body does not hide what it looks at
    }
    return false;
}

void PropHuntPlay::Glance(bs::GameObject& body) {
    bs::Context& ctx = brain_.Ctx();
    const double now = ctx.time().Now();
    // The scan goes through the scene's mesh renderers, so it runs once per kGlanceSeconds and not
    // every frame.
    if (now < nextGlance_) return;
    nextGlance_ = now + kGlanceSeconds;
    std::erase_if(seen_, [](const Seen& s) { return !s.object; });
    for (bs::render::MeshRenderer* mesh : ctx.FindObjectsOfType<bs::render::MeshRenderer>()) {
        bs::GameObject& model = mesh->object();
        bs::GameObject* thing = model.Parent();
        if (model.Name() != "Model" || !thing || thing == &body) continue;
        const std::optional<Look> look = LookOf(*thing);
        // Things whose look matches no map prop are skipped. A player disguised as a barrel passes
        // just as a real barrel does, so telling them apart is left to memory, movement and shots.
        if (!look || std::find(looks_.begin(), looks_.end(), *look) == looks_.end()) continue;
        const glm::vec3 at = thing->transform().Position();
        if (!Visible(*thing, at)) continue;
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.object.Get() == thing; });
        if (it == seen_.end()) {
            Seen s;
            s.object = bs::Ref<bs::GameObject>(thing);
            s.at = at;
            // A thing seen for the first time is suspicious when no remembered prop lies within
            // 0.5 of it.
            s.suspicious = std::none_of(remembered_.begin(), remembered_.end(),
                                        [&](const glm::vec3& r) { return Flat(r, at) < kSameSpot; });
            seen_.push_back(s);
            it = seen_.end() - 1;
        } else if (Flat(it->at, at) > kSameSpot) {
            it->suspicious = true;  // the map's props do not walk
            // Walking overturns an earlier verdict: a thing taken for part of the map becomes a
            // target again, with its misses counted from zero.
            it->cleared = false;
            it->misses = 0;
        }
        it->at = at;
        it->seenAt = now;
    }
}

// Stays with the current target until it is cleared or has been out of sight for 3 seconds, so the
// aim does not swing between two things at similar distances.
PropHuntPlay::Seen* PropHuntPlay::Target() {
    const double now = brain_.Ctx().time().Now();
    const glm::vec3 feet = brain_.Feet();
    Seen* current = nullptr;
    for (Seen& s : seen_)
        if (s.object.Get() == target_.Get() && target_) current = &s;
    if (current && !current->cleared && now - current->seenAt < kLostSeconds) return current;
    // Something that was hit first, then what it does not know from the map, then the rest, nearest first.
    Seen* best = nullptr;
    float bestScore = 1e9f;
    for (Seen& s : seen_) {
        if (s.cleared || !s.object || now - s.seenAt > kLostSeconds) continue;
        // The lowest score wins. A hit thing 50 away scores -950, a suspicious one 20 away -80,
        // and a plain one 5 away 5, so they are taken in that order.
        const float score = Flat(s.at, feet) - (s.hit ? 1000.0f : 0.0f) - (s.suspicious ? 100.0f : 0.0f);
        if (score < bestScore) {
            bestScore = score;
            best = &s;
        }
    }
    target_ = best ? best->object : bs::Ref<bs::GameObject>();
    return best;
}

// Fires one shot at a time. While shotAt_ is not negative a shot awaits its result, and the bot
// stands still until kSeeHitSeconds have passed before it judges the shot.
void PropHuntPlay::Shoot(Seen& target) {
    BotHands& hands = *brain_.hands_;
    bs::Context& ctx = brain_.Ctx();
    const double now = ctx.time().Now();
    const HitMarker* marker = ctx.FindObjectOfType<HitMarker>();
    if (shotAt_ >= 0) {  // the last shot: did the mark show a hit?
        // Kept once true, because the mark may be gone again before the wait is over.
        hitShown_ = hitShown_ || (marker && marker->Showing());
        if (now - shotAt_ < kSeeHitSeconds) return hands.Stop();
        if (hitShown_) {
            if (!target.hit) ctx.log().Info("bot: a hit, that one is a player");
            target.hit = true;
        } else if (!target.hit && ++target.misses >= brain_.skill_.shotsToClear) {
            // An average bot clears a thing at its third miss, a novice at its second. After one
            // hit, misses no longer count against it.
            target.cleared = true;  // part of the map
        }
        shotAt_ = -1;
    }
    if (!brain_.WalkTo(target.at, kShootRange)) return;
    hands.Stop();
    bs::Camera* camera = CameraController::currentCamera(ctx).Get();
    if (!camera) return;
    const glm::vec3 d = target.at - camera->transform().Position();
    // Positive pitch looks down, hence the minus: a target 1 lower at a distance of 2 gives
    // asin(0.5), 30 degrees. The clamp keeps rounding from leaving the range asin accepts.
    const float pitch = glm::degrees(std::asin(std::clamp(-d.y / glm::length(d), -1.0f, 1.0f)));
    const float left = hands.LookTowards(YawTo(d), pitch);
    if (left > brain_.skill_.aimDegrees || now < nextShot_ || hands.Tapping()) return;
    bs::GameObject* fire = ctx.Find("FireButton");
    if (!ClearShot(*target.object.Get())) return;
    // The shot is recorded only if the tap was taken; when Tap refuses, nothing is counted as a
    // miss and the next frame may try again.
    if (fire && hands.Tap(fire)) {
        shotAt_ = now;
        hitShown_ = false;
        nextShot_ = now + brain_.skill_.tapSeconds;
    }
}

// The first hit that decides ends the loop, so the hits must come in order of distance. Without a
// camera or physics world the answer is no.
bool PropHuntPlay::ClearShot(const bs::GameObject& target) const {
    // Never into a fellow hunter: along the aim, the first body the shot would hit is the target.
    bs::Context& ctx = brain_.Ctx();
    bs::Camera* camera = CameraController::currentCamera(ctx).Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    if (!camera || !world) return false;
    const bs::Screen& screen = ctx.screen();
    const bs::Ray aim = camera->ScreenPointToRay(
        {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)});
    const bs::GameObject* me = brain_.Body();
    for (const bs::RaycastHit& hit :
         world->RaycastAll(aim.origin, aim.direction, WeaponManager::RANGE, bs::PhysicsWorld::kAllLayers,
                           bs::QueryTriggers::Collide)) {
        const bs::GameObject* o = hit.object();
        // Its own body and everything attached to it are passed over, since the ray starts at its
        // own camera.
        if (!o || (me && (o == me || o->transform().IsChildOf(me->transform())))) continue;
        // A player in the line of fire allows the shot only when it is the target itself.
        if (o->GetComponent<PlayerStatus>()) return o == &target;
        // Triggers do not end the line, so a player behind one is still checked; solid things do.
        // Aiming at a real map prop ends here too.
        if (!(hit.collider && hit.collider->isTrigger)) return true;  // it ends in the map, harming nobody
    }
    return true;
}

// Goes to the nearest unvisited place, turns once round on the spot, then picks the next. When
// both lists are used up they are filled again.
void PropHuntPlay::Search() {
    BotHands& hands = *brain_.hands_;
    bs::Context& ctx = brain_.Ctx();
    const double now = ctx.time().Now();
    if (now < spinUntil_) {  // looking round where it stands
        hands.Stop();
        spinYaw_ += kSpinDegreesPerSecond * ctx.time().DeltaTime();
        brain_.LookAngles(spinYaw_, 8.0f);
        return;
    }
    if (waypoints_.empty() && grid_.empty()) {
        // Where props hide first (by the map's covers and props), then the open map.
        for (const MapProp& c : hideouts_) waypoints_.push_back(c.at);
        for (const MapProp& p : mapProps_) waypoints_.push_back(p.at);
        // With mapReach at 66 this is 58, so x and z each run -58, -38, -18, 2, 22, 42: 36 places
        // before those near the hunters' room are left out.
        const float reach = brain_.mapReach - 8.0f;
        for (float x = -reach; x <= reach; x += kSearchStep)
            for (float z = -reach; z <= reach; z += kSearchStep)
                if (!InHuntersRoom(glm::vec3(x, 0.0f, z), 3.0f)) grid_.emplace_back(x, 0.0f, z);
        // Shifts each place by up to 2 units along x and z, so the route differs from one filling
        // to the next.
        for (auto* list : {&waypoints_, &grid_})
            for (glm::vec3& w : *list)
                w += glm::vec3(ctx.random().Range(-2.0f, 2.0f), 0.0f, ctx.random().Range(-2.0f, 2.0f));
    }
    const glm::vec3 feet = brain_.Feet();
    if (!goingTo_) {
        // The open grid is used only once the covers and props are done.
        std::vector<glm::vec3>& list = waypoints_.empty() ? grid_ : waypoints_;
        auto nearest = std::min_element(
            list.begin(), list.end(),
            [&](const glm::vec3& a, const glm::vec3& b) { return Flat(a, feet) < Flat(b, feet); });
        // Copied out first, because erase makes the iterator invalid.
        goingTo_ = *nearest;
        list.erase(nearest);
        closest_ = Flat(*goingTo_, feet);
        closerAt_ = now;
    }
    // A place it gets no closer to (walls in the way) is given up.
    if (Flat(*goingTo_, feet) < closest_ - 0.5f) {
        closest_ = Flat(*goingTo_, feet);
        closerAt_ = now;
    }
    // Arriving and giving up after 4 seconds end alike. The place has already left its list, so it
    // is not tried again until the lists are refilled.
    if (brain_.WalkTo(*goingTo_, 3.0f) || now - closerAt_ > 4.0) {
        goingTo_.reset();
        spinUntil_ = now + kSpinSeconds;
        bs::GameObject* body = brain_.Body();
        // The turn starts from where the body faces now, so the view does not jump to another
        // direction first.
        spinYaw_ =
            body ? glm::degrees(std::atan2(body->transform().Forward().x, body->transform().Forward().z))
                 : 0.0f;
    }
}

/*
 * Plays one client the way a person would: each frame it looks at dialogs, the HUD and the blocks
 * around it, then moves, looks and taps through one BotHands. A stage starts when a "Next
 * Disaster" dialog or the open building panel leads to NewDisaster, which settles shelter, site
 * and block plan. goal_ then runs from Wait through Leave and Build to Hold, with Build skipped
 * when fleeing; death leads to Dead, and a new body back to Wait. Blocks are placed one at a time,
 * each ticked off only once it is seen standing. In prop hunt PropHuntPlay steers instead.
 */
#include "bots/BotBrain.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "building/PropSpawner.h"
#include "building/SpecialPropButton.h"
#include "core/Dialog.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "core/HudLinks.h"
#include "core/MultiTag.h"
#include "disasters/BlackHole.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "player/CameraController.h"
#include "player/EulerAngles.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

// Registers the tuning values by name. The running state, such as goal_ and plan_, is left out,
// since each stage builds it anew.
BS_COMPONENT(BotBrain, [](bs::TypeBuilder<BotBrain>& t) {
    t.Field("skillLevel", &BotBrain::skillLevel)
        .Field("buildReach", &BotBrain::buildReach)
        .Field("mapReach", &BotBrain::mapReach)
        .Field("waitingHalf", &BotBrain::waitingHalf)
        .Field("wallsOnly", &BotBrain::wallsOnly);
});

namespace {
constexpr float kBlock = ShelterPlan::kBlock;
constexpr float kSeeBlockSeconds = 0.4f;  // a placed block shows within this
// Failed taps before a block is given up; at 0.4 s of waiting for each, that is at least 1.2 s.
constexpr int kTriesPerBlock = 3;
// Degrees below the horizon, nearly straight down: the view for placing a pillar's blocks under
// the feet.
constexpr float kLookDown = 85.0f;
// The result of one dialog scan is reused for this long, so there are at most about ten scans a
// second.
constexpr double kGlanceSeconds = 0.1;

// Degrees, with 0 along +z and 90 along +x, which is why x comes first in atan2. Height plays no
// part.
float YawTo(const glm::vec3& d) {
    return glm::degrees(std::atan2(d.x, d.z));
}
// Positive is down: d = (0, -1, 1) gives asin(1 / 1.414) = 45. The clamp keeps rounding from
// pushing the ratio past 1, where asin gives NaN, and a vector with almost no length gives 0
// instead of a division by zero.
float PitchTo(const glm::vec3& d) {
    const float len = glm::length(d);
    return len > 1e-4f ? glm::degrees(std::asin(std::clamp(-d.y / len, -1.0f, 1.0f))) : 0.0f;
}
bool Near(const glm::vec3& a, const glm::vec3& b, float reach) {
    return glm::length(a - b) < reach;
}
}  // namespace

// The level is written after AddComponent and read in OnStart, so it counts only because OnStart
// runs later than this call. The holder survives scene loads, and the bot with it; handles to
// scene objects have to be found again.
BotBrain* BotBrain::Attach(bs::Context& ctx, int level) {
    bs::GameObject* holder = ctx.CreateObject("BotBrain");
    holder->SetSurvivesLoads(true);
    BotBrain* brain = holder->AddComponent<BotBrain>();
    brain->skillLevel = level;
    return brain;
}

void BotBrain::OnStart() {
    // Any negative level draws a skill, not only -1.
    skill_ = skillLevel < 0 ? BotSkill::Draw(Ctx().random()) : BotSkill::Level(skillLevel);
    hands_.emplace(Ctx());
    Ctx().log().Info("bot plays at the " + skill_.Name() + " level");
}

// ---------------------------------------------------------------- what it sees

bs::GameObject* BotBrain::Body() const {
    PlayerController* pc = PlayerController::GetPlayerController(Ctx());
    return pc ? pc->CharacterObject() : nullptr;
}

// Without a body this is the origin, which OutsideWaitingArea takes as still inside.
glm::vec3 BotBrain::Feet() const {
    bs::GameObject* body = Body();
    return body ? body->transform().Position() : glm::vec3(0.0f);
}

// A missing controller reads as being in the air, so callers that need firm ground simply wait.
bool BotBrain::Grounded() const {
    PlayerController* pc = PlayerController::GetPlayerController(Ctx());
    bs::CharacterController* mover = pc ? pc->character.Get() : nullptr;
    return mover && mover->IsGrounded();
}

// Whoever placed the prop does not matter: a block of another player or an earlier stage within
// 0.6 of the centre also counts as built.
bool BotBrain::BlockAt(const glm::vec3& centre) const {
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(Ctx(), "Prop"))
        if (Near(tag->object().transform().Position(), centre, 0.6f)) return true;
    return false;
}

// Tests a square on the ground and ignores height, so a block high up in a pillar also takes its
// cell. One and a half blocks plus 0.6 to each side covers the cell and the ring of eight around
// it, where a hut's walls go.
bool BotBrain::CellFree(const glm::vec3& cell) const {
    const float reach = kBlock * 1.5f + 0.6f;
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(Ctx(), "Prop")) {
        const glm::vec3 p = tag->object().transform().Position();
        if (std::fabs(p.x - cell.x) < reach && std::fabs(p.z - cell.z) < reach) return false;
    }
    return true;
}

// The handle is mutable so that const readers can fill it. A failed lookup leaves it empty, so the
// next call looks again.
PropSpawner* BotBrain::Tool() const {
    if (!tool_) tool_ = bs::Ref<PropSpawner>(PropSpawner::GetPropSpawner(Ctx()));
    return tool_.Get();
}

SpecialPropButton* BotBrain::PlaceButton() const {
    if (!placeButton_)
        placeButton_ = bs::Ref<SpecialPropButton>(SpecialPropButton::GetSpecialPropButton(Ctx()));
    return placeButton_.Get();
}

// Answers the parked position when there is no tool or marker, so StepPlacement can compare
// distances without a null check.
glm::vec3 BotBrain::Marker() const {
    PropSpawner* tool = Tool();
    bs::GameObject* marker = tool ? tool->GetMarkCube() : nullptr;
    return marker ? marker->transform().Position() : PropSpawner::kParked;
}

// An active button is not enough, as the panel can lie below the screen's edge: with min.y under 0
// it counts as closed, even if part of it shows. This is how the bot tells whether the building
// panel is open.
bool BotBrain::PlaceButtonOnScreen() const {
    SpecialPropButton* place = PlaceButton();
    if (!place || !place->object().ActiveInHierarchy()) return false;
    auto* rect = place->object().GetComponent<bs::UIRect>();
    return rect && rect->ScreenRect().min.y >= 0.0f;
}

// ---------------------------------------------------------------- the frame

void BotBrain::OnFrame() {
    if (!hands_) return;
    hands_->BeginFrame();
    // Dialogs are answered before the body is checked, so they get closed even while the bot is
    // dead.
    const bool dialogOpen = AnswerDialogs();
    bs::GameObject* body = Body();
    PlayerStatus* status = PlayerStatus::currentPlayerStatus(Ctx()).Get();
    // Overwrites whatever goal AnswerDialogs may just have set, so a stage announced to a dead
    // player is not played. body_ keeps the old body, which is how the next one is recognised as
    // fresh.
    if (!body || !status || status->isDead || !CameraController::currentCamera(Ctx()).Get()) {
        goal_ = Goal::Dead;
        hands_->Stop();
        return;
    }
    // True for the very first body as well. A stage that AnswerDialogs began in this same frame is
    // dropped here; ReadTheHud starts it again once the building panel is open.
    if (body != body_.Get()) {  // a fresh character: back in the waiting area
        body_ = bs::Ref<bs::GameObject>(body);
        goal_ = Goal::Wait;
        plan_.clear();
    }
    // Returns before the switch, so goal_ stands still in this mode. The player object is made on
    // first use and kept for later rounds.
    if (HudLinks::GameMode(Ctx()) == GameResources::Game::GAME_MODES[GameResources::Game::PropHunt]) {
        if (!propHunt_) propHunt_.emplace(*this);
        return propHunt_->Step(*body);
    }
    // A dialog holds the bot only while it waits; once a stage has begun it plays on behind open
    // dialogs.
    if (dialogOpen && goal_ == Goal::Wait) return hands_->Stop();
    switch (goal_) {
        case Goal::Wait:
            hands_->Stop();
            ReadTheHud();
            break;
        case Goal::Dead:
            hands_->Stop();
            break;
        case Goal::Leave:
            // The reaction time: AnswerDialogs sets actAt_ whenever it sees a new dialog, so a
            // later one delays the walk as well. A stage begun by ReadTheHud usually finds this
            // time already past.
            if (Ctx().time().Now() < actAt_) break;
            if (!leftWaitingArea_ && OutsideWaitingArea()) {
                leftWaitingArea_ = true;
                LogAt("left the waiting area");
            }
            // A builder must stand close to the cell's centre, a fleeing bot only roughly at its
            // point. After six tries to get unstuck, at least 0.8 s apart, a builder takes another
            // cell; a fleeing one keeps its target and goes on trying.
            if (WalkTo(site_, shelter_ == Shelter::Distance ? 1.5f : 0.3f))
                Arrived();
            else if (stuckTries_ >= 6 && shelter_ != Shelter::Distance)
                Resite();
            break;
        case Goal::Build:
            StepBuild();
            break;
        case Goal::Hold:
            StepHold();
            break;
    }
}

bool BotBrain::AnswerDialogs() {
    // A person glances at the screen, not at every frame of it.
    const double now = Ctx().time().Now();
    if (now < nextGlance_) return dialogOpen_;
    nextGlance_ = now + kGlanceSeconds;
    dialogOpen_ = false;
    for (const char* tag : {Dialog::TAG_DIALOG, Dialog::TAG_MODAL_PANEL})
        for (MultiTag* m : MultiTag::FindMultiTagsContainingTag(Ctx(), tag)) {
            bs::GameObject& panel = m->object();
            Dialog* d = panel.GetComponent<Dialog>();
            if ((d && d->Closed()) || !panel.ActiveInHierarchy()) continue;  // waiting for its turn, or going
            dialogOpen_ = true;
            // Only a panel that differs from the last one restarts the reaction time and may begin
            // a stage. Without this check the same announcement would restart the stage at every
            // glance.
            if (&panel != lastDialog_.Get()) {
                lastDialog_ = bs::Ref<bs::GameObject>(&panel);
                actAt_ = now + skill_.reactionSeconds;
                if (d && d->title == "Next Disaster") NewDisaster(d->message);
            }
            // With a reaction of 0.5 s, a panel seen at 10.0 is tapped at the first glance from
            // 10.5 on, and again at each later glance until it closes.
            if (now < actAt_) continue;
            if (bs::Transform* ok = panel.transform().Find("Buttons/OkButton")) hands_->Tap(&ok->Object());
        }
    return dialogOpen_;
}

void BotBrain::ReadTheHud() {
    // The announcement can be missed (closed in a hurry, or waiting behind another dialog);
    // the building panel opening says building has begun, and the icon beside the clock
    // shows the disaster.
    PropSpawner* tool = Tool();
    // Called only while waiting with no dialog open. NewDisaster sets the goal to Leave, so this
    // does not fire twice for one stage.
    if (!tool || !tool->canBuild || !PlaceButtonOnScreen()) return;
    bs::GameObject* icon = Ctx().Find("Canvas/DisasterIcon");
    auto* image = icon ? icon->GetComponent<bs::Image>() : nullptr;
    // Used as it stands when the icon is missing or names no registered disaster, so the bot still
    // builds something.
    std::string title = "Next disaster";
    // A sprite such as "flood/icon" has 10 characters; cutting the last 5 leaves "flood" to look
    // up. The length check refuses a bare "/icon", which would leave nothing.
    if (image && image->sprite.size() > 5 && image->sprite.ends_with("/icon"))
        if (DisasterBehaviour* d =
                DisasterRegistry::Find(Ctx(), image->sprite.substr(0, image->sprite.size() - 5)))
            title = d->Descriptor().disasterTitle;
    NewDisaster(title);
}

void BotBrain::NewDisaster(const std::string& title) {
    disaster_ = title;
    while (!disaster_.empty() && disaster_.back() == ' ') disaster_.pop_back();
    // ShelterFor goes by the title, so the trailing spaces have to be gone by now.
    shelter_ = wallsOnly ? Shelter::Hut : ShelterFor(disaster_);
    // Drawn once and kept for the whole stage. A slip costs the hut its roof, the pillar one
    // block, or the flight half its distance.
    slip_ = Ctx().random().Value() < skill_.slipChance;
    StartStage();
}

// Needs disaster_, shelter_ and slip_ to be set already, as the choice of site and the plan read
// them. Clearing stuckTries_ keeps tries of the last stage from forcing a new site at once.
void BotBrain::StartStage() {
    site_ = shelter_ == Shelter::Distance ? FleePoint() : ChooseSite();
    PlanAt(site_);
    goal_ = Goal::Leave;
    stuckTries_ = 0;
    leftWaitingArea_ = false;
    Ctx().log().Info("bot: \"" + disaster_ + "\", going to (" + std::to_string(static_cast<int>(site_.x)) +
                     ", " + std::to_string(static_cast<int>(site_.z)) + ")" + (slip_ ? " in a hurry" : ""));
}

// Replaces the whole plan and starts its progress from the beginning, since next_ is an index into
// plan_ and would point at the wrong block otherwise. The height of the site is dropped, so plans
// start from the ground.
void BotBrain::PlanAt(const glm::vec3& site) {
    const glm::vec3 cell(site.x, 0.0f, site.z);
    if (shelter_ == Shelter::Hut) {
        plan_ = ShelterPlan::Hut(cell, !slip_ && !wallsOnly);
    } else if (shelter_ == Shelter::Tower) {
        // In a hurry the pillar ends one block short: a height of 5 becomes 4.
        plan_ = ShelterPlan::Pillar(cell, ShelterPlan::TowerHeight(disaster_) - (slip_ ? 1 : 0));
    } else {
        plan_.clear();
    }
    next_ = 0;
    tries_ = 0;
    tappedAt_ = -1;
}

void BotBrain::Resite() {
    // No way through to the chosen place: build on the nearest free cell from here instead.
    const glm::vec3 feet = Feet();
    // Two blocks beyond the waiting area's walls, so that what is built does not run into them.
    const float inner = waitingHalf + kBlock * 2.0f;
    float best = 1e9f;
    for (float x = -buildReach; x <= buildReach; x += kBlock)
        for (float z = -buildReach; z <= buildReach; z += kBlock) {
            const glm::vec3 cell(x, 0.0f, z);
            const float d = glm::length(glm::vec2(x - feet.x, z - feet.z));
            // Walks the same grid as ChooseSite, whatever side a cell is on. If no cell is free,
            // site_ stays as it was and the bot tries the old place again.
            if (d < best && std::max(std::fabs(x), std::fabs(z)) >= inner && CellFree(cell)) {
                best = d;
                site_ = cell;
            }
        }
    // Without this the count would still be at six in the next frame and a new site would be
    // picked every frame.
    stuckTries_ = 0;
    PlanAt(site_);
}

glm::vec3 BotBrain::ChooseSite() {
    // Each player of the room heads for a side of its own (its place in the player list
    // says which), then takes a free cell there, away from the waiting area's walls.
    int index = 0;
    if (auto* net = bs::net::Network::Of(Ctx())) {
        const auto players = net->PlayerList();
        const int me = net->LocalActor();
        for (size_t i = 0; i < players.size(); ++i)
            if (players[i].actor == me) index = static_cast<int>(i);
    }
    // The same inner limit as in Resite; the cells between it and buildReach form a square ring.
    const float inner = waitingHalf + kBlock * 2.0f;
    std::vector<glm::vec3> free;
    std::vector<glm::vec3> any;
    for (float x = -buildReach; x <= buildReach; x += kBlock)
        for (float z = -buildReach; z <= buildReach; z += kBlock) {
            if (std::max(std::fabs(x), std::fabs(z)) < inner) continue;
            // The sides are quarters centred on the axes. In degrees, (angle + 225) / 90 rounded
            // down gives 2 for +x (2.5), 3 for +z (3.5), 1 for -z (1.5), and 4 for -x (4.5), which
            // the remainder turns into 0.
            const float angle = std::atan2(z, x);
            const int side =
                static_cast<int>(std::floor((angle + 3.14159265f * 1.25f) / (3.14159265f * 0.5f))) % 4;
            // A fifth player, index 4, shares side 0 with the first.
            if (side != index % 4) continue;
            const glm::vec3 cell(x, 0.0f, z);
            any.push_back(cell);
            if (CellFree(cell)) free.push_back(cell);
        }
    // With every cell of the side taken, an occupied one is better than none. Both lists are empty
    // only when the ring has no cells, and then a point on its inner edge has to do.
    const auto& pool = free.empty() ? any : free;
    if (pool.empty()) return glm::vec3(inner, 0.0f, 0.0f);
    // The random pick spreads players who share a side over its cells.
    return pool[static_cast<size_t>(Ctx().random().Range(0, static_cast<int>(pool.size())))];
}

glm::vec3 BotBrain::FleePoint() const {
    // The pull comes from where the hole opens, the same place every time a player has
    // seen one: run to the map's corner farthest from it.
    glm::vec3 hole(0.0f, 0.0f, 0.0f);
    // If several are found the last one counts. If none is, the hole is taken to be at the origin,
    // where all four corners are equally far and chance decides.
    for (BlackHole* h : Ctx().FindObjectsOfType<BlackHole>(true)) hole = h->transform().Position();
    glm::vec3 best(0.0f);
    float far = -1.0f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const glm::vec3 c(sx * mapReach, 0.0f, sz * mapReach);
            // The extra 0 to 4 can also tip a near tie: a corner that leads by less than 4 may
            // lose.
            const float d =
                glm::length(c - hole) + Ctx().random().Range(0.0f, 4.0f);  // ties broken at random
            if (d > far) {
                far = d;
                best = c;
            }
        }
    const glm::vec3 from = Feet();
    // Covers only part of the way to the corner. With a fleeShare of 0.8 and a slip the share is
    // 0.4, so from the origin the bot stops at 26.4 of 66 on each axis.
    float share = skill_.fleeShare * (slip_ ? 0.5f : 1.0f);
    return from + (best - from) * share;
}

void BotBrain::Arrived() {
    // Fleeing has an empty plan, so it goes straight to holding its place.
    goal_ = shelter_ == Shelter::Distance ? Goal::Hold : Goal::Build;
    if (!leftWaitingArea_ && OutsideWaitingArea()) {  // one stride took it out and there
        leftWaitingArea_ = true;
        LogAt("left the waiting area");
    }
    LogAt(shelter_ == Shelter::Hut     ? "building a hut"
          : shelter_ == Shelter::Tower ? "building a pillar"
                                       : "keeping away");
}

bool BotBrain::OutsideWaitingArea() const {
    const glm::vec3 at = Feet();
    return std::max(std::fabs(at.x), std::fabs(at.z)) > waitingHalf + 0.5f;
}

void BotBrain::LogAt(const char* what) const {
    const glm::vec3 at = Feet();
    Ctx().log().Info("bot: at (" + std::to_string(static_cast<int>(std::lround(at.x))) + ", " +
                     std::to_string(static_cast<int>(std::lround(at.z))) + "), " + what);
}

// ---------------------------------------------------------------- moving and looking

bool BotBrain::WalkTo(const glm::vec3& target, float reach) {
    const glm::vec3 feet = Feet();
    glm::vec3 d = target - feet;
    // Height does not count, so a bot on top of its pillar is still at its site.
    d.y = 0.0f;
    const float dist = glm::length(d);
    if (dist <= reach) {
        hands_->Stop();
        return true;
    }
    // Close to the target the direction swings with every small step, so the view is left alone
    // there.
    if (dist > 2.5f) LookAngles(YawTo(d), 10.0f);
    // Something in the way (a block of an earlier stage): jump over it, and when that does
    // not do, step round it.
    const double now = Ctx().time().Now();
    // Half a unit from the last noted spot counts as progress and forgives all earlier tries.
    // Being in the air does not count as stuck, which gives a jump time to land.
    if (glm::length(feet - lastFeet_) > 0.5f) {
        lastFeet_ = feet;
        stuckSince_ = now;
        stuckTries_ = 0;
    } else if (now - stuckSince_ > 0.8 && Grounded()) {
        stuckSince_ = now;
        // Odd tries jump, even ones step aside.
        if (++stuckTries_ % 2 == 1) {
            hands_->Jump();
        } else {
            // Alternates the side: try 2 gives 1 % 2 = 1 and goes one way, try 4 gives 2 % 2 = 0
            // and goes the other.
            const float side = (stuckTries_ / 2) % 2 ? 1.0f : -1.0f;
            // The direction to the target turned by a right angle on the ground. Dividing by dist
            // makes it a unit vector; dist cannot be 0 here, as that would already have been
            // within reach.
            sidestep_ = glm::vec3(-d.z, 0.0f, d.x) / dist * side;
            sidestepUntil_ = now + 0.8;
        }
    }
    const glm::vec3 way = now < sidestepUntil_ ? sidestep_ : d / dist;
    bs::GameObject* body = Body();
    // The joystick works relative to the body's heading, so the world direction is split into its
    // right and forward parts. At yaw 90, forward is +x and right is -z. The body is not checked,
    // so WalkTo must only be called while there is one.
    const float yaw = glm::radians(PlayerMath::EulerAngles(body->transform().Rotation()).y);
    const glm::vec3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    // Full speed from 1.5 away, then slower so as not to overshoot: 0.6 away gives 0.4. The floor
    // of 0.2 keeps the last bit from taking forever.
    const float speed = std::clamp(dist / 1.5f, 0.2f, 1.0f);
    hands_->Move(glm::vec2(glm::dot(way, right), glm::dot(way, forward)) * speed);
    return false;
}

void BotBrain::LookAngles(float yaw, float pitch) {
    hands_->LookTowards(yaw, pitch);
}

// The angles are measured from the camera and not from the feet, since it is the camera's view
// that has to meet the point.
void BotBrain::Look(const glm::vec3& point) {
    bs::Camera* camera = CameraController::currentCamera(Ctx()).Get();
    if (!camera) return;
    const glm::vec3 d = point - camera->transform().Position();
    LookAngles(YawTo(d), PitchTo(d));
}

// ---------------------------------------------------------------- building

void BotBrain::StepBuild() {
    const double now = Ctx().time().Now();
    if (next_ >= plan_.size()) {
        goal_ = Goal::Hold;
        return;
    }
    const Placement& p = plan_[next_];
    // Ticks off one block a frame, including those that already stood here. Clearing tappedAt_
    // keeps the wait for this block from counting against the next.
    if (BlockAt(p.block)) {
        ++next_;
        tries_ = 0;
        tappedAt_ = -1;
        return;
    }
    // A tap is on its way: nothing else is tapped until the block shows or the time is up, so a
    // slow one is not placed twice. Each wait that runs out counts as one failed try.
    if (tappedAt_ >= 0) {
        if (now - tappedAt_ < kSeeBlockSeconds) return;
        tappedAt_ = -1;
        if (++tries_ >= kTriesPerBlock) {  // it does not take here: go on with the rest
            ++next_;
            tries_ = 0;
            return;
        }
    }
    // Building stands on the cell's centre, so the walls close round the body.
    const glm::vec3 feet = Feet();
    // In the air the position is not corrected, so that a block can be placed in the middle of a
    // jump.
    if (Grounded() && !WalkTo(site_, shelter_ == Shelter::Tower ? 0.2f : 0.25f)) return;
    if (!PlaceButtonOnScreen()) {
        // The building panel is closed: open it; once building is over it stays closed.
        PropSpawner* tool = Tool();
        bs::Transform* button = tool ? tool->transform().Find("BuildButton") : nullptr;
        // At most one tap every 1.5 s, which gives the panel time to appear.
        if (button && now - lastBuildTap_ > 1.5 && hands_->Tap(&button->Object())) lastBuildTap_ = now;
        // Gives up only within a second of a tap, so canBuild being off is not enough by itself.
        // After a tap at 20.0 this can end the building until 21.0; the next tap comes after 21.5
        // and opens the same window again.
        if (tool && !tool->canBuild && now - lastBuildTap_ < 1.0) goal_ = Goal::Hold;
        return;
    }
    (void)feet;
    StepPlacement(p);
}

void BotBrain::StepPlacement(const Placement& p) {
    const double now = Ctx().time().Now();
    hands_->Stop();
    const bool under = shelter_ == Shelter::Tower;
    // For a pillar only the pitch changes and the heading stays. For walls and roof the plan names
    // the point to aim at.
    if (under)
        LookAngles(PlayerMath::EulerAngles(Body()->transform().Rotation()).y, kLookDown);
    else
        Look(p.aim);
    // These blocks need a jump first. It waits for nextTap_, as a jump made earlier would land
    // before a tap is allowed.
    if (p.fromAir && Grounded()) {
        if (now >= nextTap_) hands_->Jump();
        return;
    }
    const glm::vec3 marker = Marker();
    // The marker shows where the tool would put the block, so the tap waits until the turning view
    // has brought it to the planned spot. The limit of 0.3 is tighter than the 0.6 with which
    // BlockAt later recognises the block.
    if (!Near(marker, p.block, 0.3f) || now < nextTap_) return;
    // A block under the feet waits until the feet are above it.
    if (under && Feet().y < p.block.y + kBlock * 0.5f + 0.05f) return;
    SpecialPropButton* place = PlaceButton();
    // The times move only when the tap went through; otherwise the next frame tries again at once.
    // nextTap_ carries over to the next block, so the skill's tapping pace holds across the whole
    // plan.
    if (place && hands_->Tap(&place->object())) {
        tappedAt_ = now;
        nextTap_ = now + skill_.tapSeconds;
    }
}

void BotBrain::StepHold() {
    // In a hut the bot walks back to the centre if it has been pushed, and looks level once there.
    if (shelter_ == Shelter::Hut && Grounded()) {
        if (WalkTo(site_, 0.35f)) LookAngles(0.0f, 0.0f);
    } else {
        // On a pillar a walking step could carry it off the top, so it stands still; a fleeing bot
        // stays where it stopped.
        hands_->Stop();
    }
}

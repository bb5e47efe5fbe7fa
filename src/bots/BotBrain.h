#pragma once
// A player that plays by itself to survive. It reads only what a person can:
// the dialogs (and presses their okay button), the banner and the clock, its
// own view and what it can see along rays, the marker of the build tool; and
// it plays through the same controls (joystick axes, jump, look drags, taps on
// the build buttons). Per disaster it builds what a good player would in the
// build phase: a closed hut with a roof, a pillar above the water, or it runs
// far from the pull. `brickstorm --bot` and `--bots N` add one per client.
//
// It never aims the gun at other players, except as a hunter in prop hunt,
// where it plays as PropHuntPlay says.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "bots/BotHands.h"
#include "bots/BotSkill.h"
#include "bots/PropHuntPlay.h"
#include "bots/ShelterPlan.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs
class PropSpawner;
class SpecialPropButton;

class BotBrain : public bs::Component {
public:
    enum class Goal { Wait, Leave, Build, Hold, Dead };

    int skillLevel = -1;  // -1: drawn from the client's seeded random source when it starts
    // Half of the build area's side that blocks can stand in, and of the map the walls close.
    float buildReach = 18.0f;
    float mapReach = 66.0f;
    float waitingHalf = 8.0f;  // the waiting area's walls stand this far from its centre
    // Builds two rings of walls without a roof against every disaster, the least a new player
    // might try: a yardstick of what walls alone are worth.
    bool wallsOnly = false;

    // A bot on an object of its own that lives through scene loads.
    static BotBrain* Attach(bs::Context& ctx, int skillLevel = -1);

    Goal goal() const { return goal_; }
    const BotSkill& skill() const { return skill_; }
    Shelter shelter() const { return shelter_; }
    const std::string& disaster() const { return disaster_; }
    // Where it chose to stand this stage.
    glm::vec3 site() const { return site_; }

    void OnStart() override;
    void OnFrame() override;

private:
    friend class PropHuntPlay;  // plays that mode with this brain's eyes, legs and hands

    // What it sees.
    bs::GameObject* Body() const;
    glm::vec3 Feet() const;
    bool Grounded() const;
    bool BlockAt(const glm::vec3& centre) const;
    bool CellFree(const glm::vec3& cell) const;
    glm::vec3 Marker() const;
    bool PlaceButtonOnScreen() const;
    // The scene's build tool and place button, looked up once per scene.
    PropSpawner* Tool() const;
    SpecialPropButton* PlaceButton() const;

    // What it does.
    bool AnswerDialogs();
    void NewDisaster(const std::string& title);
    void ReadTheHud();
    void StartStage();
    void PlanAt(const glm::vec3& site);
    void Resite();
    void Arrived();
    bool OutsideWaitingArea() const;
    void LogAt(const char* what) const;
    glm::vec3 ChooseSite();
    glm::vec3 FleePoint() const;
    // Walks towards a point; true once within reach.
    bool WalkTo(const glm::vec3& target, float reach);
    void Look(const glm::vec3& point);
    void LookAngles(float yaw, float pitch);
    void StepBuild();
    void StepPlacement(const Placement& p);
    void StepHold();

    BotSkill skill_;
    std::optional<BotHands> hands_;
    Goal goal_ = Goal::Wait;
    Shelter shelter_ = Shelter::Hut;
    std::string disaster_;
    bool slip_ = false;
    glm::vec3 site_{0.0f};
    std::vector<Placement> plan_;
    size_t next_ = 0;
    int tries_ = 0;
    double actAt_ = 0;      // reaction: it acts on what it saw from this time on
    double nextTap_ = 0;    // earliest time of the next tap of the place button
    double tappedAt_ = -1;  // when the last block was placed (waiting to see it)
    double stuckSince_ = 0;
    int stuckTries_ = 0;
    bool leftWaitingArea_ = false;
    glm::vec3 sidestep_{0.0f};
    double sidestepUntil_ = 0;
    glm::vec3 lastFeet_{0.0f};
    bs::Ref<bs::GameObject> body_;
    bs::Ref<bs::GameObject> lastDialog_;
    double lastBuildTap_ = -10;
    double nextGlance_ = 0;
    bool dialogOpen_ = false;
    mutable bs::Ref<PropSpawner> tool_;
    mutable bs::Ref<SpecialPropButton> placeButton_;
    std::optional<PropHuntPlay> propHunt_;
};

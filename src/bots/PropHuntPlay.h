#pragma once
// How a bot plays prop hunt, from what a player can see and on the same
// controls. As a prop (it sees itself from behind as a barrel, a crate, a
// candle or a potion) it walks to a hiding place and keeps still there. As a
// hunter it leaves the hunters' room once the door is gone, searches the map
// and shoots at the things that look like props: first those it does not
// remember from the map or that it saw move, then the others, each until the
// aim mark shows a hit or a few shots have missed. A thing that takes shots
// without a hit belongs to the map.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}
class BotBrain;

class PropHuntPlay {
public:
    static constexpr float kSightRange = 38.0f;
    static constexpr float kShootRange = 11.0f;
    static constexpr double kGlanceSeconds = 0.2;
    static constexpr double kSeeHitSeconds = 0.15;  // from a shot to its mark on screen

    explicit PropHuntPlay(BotBrain& brain);
    // One frame with a living body.
    void Step(bs::GameObject& body);

private:
    struct Look {
        int mesh = 0;
        glm::vec4 color{0.0f};
        bool operator==(const Look& o) const;
    };
    // A thing of the map: one of its props, or a cover.
    struct MapProp {
        glm::vec3 at{0.0f};
        Look look;
        float half = 0.5f;  // half its width
    };
    struct Seen {
        bs::Ref<bs::GameObject> object;
        glm::vec3 at{0.0f};
        double seenAt = 0;
        bool suspicious = false;
        bool hit = false;
        int misses = 0;
        bool cleared = false;
    };

    static std::optional<Look> LookOf(const bs::GameObject& object);
    void LearnTheMap();
    void NewRound();

    void StepProp(bs::GameObject& body);
    glm::vec3 ChooseHidingPlace(bs::GameObject& body);
    bool WalkAsProp(const glm::vec3& target, float reach);

    void StepHunter();
    bs::GameObject* HuntersDoor() const;
    bool InHuntersRoom(const glm::vec3& at, float margin) const;
    bool LeaveTheRoom();
    void Glance(bs::GameObject& body);
    bool Visible(bs::GameObject& object, const glm::vec3& centre) const;
    Seen* Target();
    void Shoot(Seen& target);
    bool ClearShot(const bs::GameObject& target) const;
    void Search();

    BotBrain& brain_;
    bool learned_ = false;
    std::vector<MapProp> mapProps_;      // every prop of the map, where it stands
    std::vector<glm::vec3> remembered_;  // the ones this bot remembers
    std::vector<MapProp> hideouts_;      // the map's covers
    std::vector<Look> looks_;

    // As a prop.
    bs::Ref<bs::GameObject> propBody_;
    std::optional<glm::vec3> hideAt_;
    bool hidden_ = false;
    glm::vec3 lastAt_{0.0f};
    double movedAt_ = 0;

    // As a hunter.
    bool hunting_ = false;
    int doorLeg_ = 0;
    double nextGlance_ = 0;
    std::vector<Seen> seen_;
    bs::Ref<bs::GameObject> target_;
    double shotAt_ = -1;
    bool hitShown_ = false;
    double nextShot_ = 0;
    std::vector<glm::vec3> waypoints_;  // where props hide
    std::vector<glm::vec3> grid_;       // then the rest of the map
    std::optional<glm::vec3> goingTo_;
    float closest_ = 0;
    double closerAt_ = 0;
    double spinUntil_ = 0;
    float spinYaw_ = 0;
};

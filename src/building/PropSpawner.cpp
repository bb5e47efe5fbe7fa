/*
 * Casts a ray from the middle of the screen each frame and derives the rest from that hit: the
 * lattice point the marker moves to, the height the grid works at next, and which block has its
 * health and tools on display. The button methods for removing and picking up cast again when
 * pressed instead of reusing the frame's hit. Carrying spans several calls: Pick hangs the block
 * under a temporary anchor object, OnPhysicsStep draws that anchor toward a point ahead of the
 * camera, and a second Pick drops the block. A filled grabbingObject is what marks a carry in
 * progress.
 */
#include "building/PropSpawner.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "building/BuildingLinks.h"
#include "building/Grid.h"
#include "building/Prop.h"
#include "building/PropHealth.h"
#include "building/PropSerialization.h"
#include "core/LerpAnimation.h"
#include "core/MultiTag.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UITree.h"

BS_COMPONENT(PropSpawner, [](bs::TypeBuilder<PropSpawner>& t) {
    t.Field("targetCamera", &PropSpawner::targetCamera)
        .Field("inventory", &PropSpawner::inventory)
        .Field("propTools", &PropSpawner::propTools)
        .Field("joystick", &PropSpawner::joystick)
        .Field("joystickBase", &PropSpawner::joystickBase)
        .Field("stick", &PropSpawner::stick)
        .Field("specialPropButton", &PropSpawner::specialPropButton)
        .Field("canBuild", &PropSpawner::canBuild)
        .Field("allowNewProps", &PropSpawner::allowNewProps)
        .Field("buildMode", &PropSpawner::buildMode)
        .Method("Switch", &PropSpawner::Switch)
        .Method("SwitchBuildingPanel", &PropSpawner::SwitchBuildingPanel)
        .Method("SetEnabledProps", &PropSpawner::SetEnabledProps)
        .Method("DestroyObject", &PropSpawner::DestroyObject)
        .Method("Pick", &PropSpawner::Pick)
        .Method("Open", &PropSpawner::Open)
        .Method("Close", &PropSpawner::Close)
        .Listed();
});

namespace {
// Casts report face normals with float rounding: an underside may come back
// as y = -0.99999994 and a side face at 89.9999 degrees from up.
constexpr float kNormalTolerance = 1e-4f;
// In degrees, added before rounding down in WholeAngle: 89.9999 becomes 90.0099 and floors to 90,
// where a bare floor would give 89 and turn a side face into a slope.
constexpr float kAngleTolerance = 0.01f;

// An unset reference is skipped, so the callers need not check whether each UI object was
// assigned.
void SetActive(const bs::Ref<bs::GameObject>& object, bool active) {
    if (bs::GameObject* o = object.Get()) o->SetActive(active);
}

// A block without a MultiTag component counts as allowing tools.
bool HasNoTools(const bs::GameObject& block) {
    const auto* tags = block.GetComponent<MultiTag>();
    return tags && tags->Contains("NoTools");
}

// Whether two screen rectangles share more than an edge.
bool Overlap(const bs::Rect& a, const bs::Rect& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

// Degrees between the aimed object's up direction and the face normal, taken
// down to a whole number.
int WholeAngle(const glm::vec3& up, const glm::vec3& normal) {
    const float lengths = glm::length(up) * glm::length(normal);
    // A zero-length vector has no angle; 0 makes UpdateHeight treat the face as one to stand on.
    if (lengths <= 0.0f) return 0;
    // Rounding can push the quotient slightly past 1, where acos gives NaN and the cast to int is
    // undefined.
    const float cosine = std::clamp(glm::dot(up, normal) / lengths, -1.0f, 1.0f);
    return static_cast<int>(std::floor(glm::degrees(std::acos(cosine)) + kAngleTolerance));
}
}  // namespace

PropSpawner* PropSpawner::GetPropSpawner(bs::Context& ctx) {
    return ctx.FindFirstListed<PropSpawner>();
}

void PropSpawner::OnStart() {
    NorrinBehaviour::OnStart();
    // An assigned joystick wins; the search only fills an empty reference.
    if (!joystick) {
        if (auto* pad = Ctx().FindObjectOfType<bs::Joystick>()) joystick = &pad->object();
    }
    // buildMode starts out true and this call flips it, so by default play begins with the panel
    // closed and the joystick in its corner. With canBuild false the first OnFrame does the same.
    if (canBuild) SwitchBuildingPanel();
}

// ---------------------------------------------------------------- aiming

bs::GameObject* PropSpawner::HitObject(const bs::RaycastHit& hit) {
    // Tags and components are looked up on the body's object, so a hit on a child collider still
    // leads to the whole block.
    if (bs::Rigidbody* body = hit.rigidbody()) return &body->object();
    return hit.object();
}

// A missing camera, a missing physics world and a ray that meets nothing all give nullopt, and
// callers treat the three alike.
std::optional<bs::RaycastHit> PropSpawner::RaycastHitting(float distance, int layerMask) {
    bs::Camera* camera = targetCamera.Get();
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(Ctx());
    if (!camera || !world) return std::nullopt;
    const bs::Screen& screen = Ctx().screen();
    const bs::Ray ray = camera->ScreenPointToRay(glm::vec2(screen.width / 2, screen.height / 2));
    bs::RaycastHit hit;
    if (!world->Raycast(ray.origin, ray.direction, hit, distance, layerMask)) return std::nullopt;
    return hit;
}

glm::vec3 PropSpawner::GetCenterCameraPointUsingDistance(float distance) const {
    const bs::Camera* camera = targetCamera.Get();
    // The world origin is only a filler here; OnPhysicsStep checks the camera first so that a
    // carried block is not drawn there.
    if (!camera) return glm::vec3(0.0f);
    return camera->transform().Position() + camera->transform().Forward() * distance;
}

void PropSpawner::OnFrame() {
    // SetCanBuild only stores its flag, so an open panel is closed here on the next frame. Switch
    // would refuse, as canBuild is already false.
    if (buildMode && !canBuild) SwitchBuildingPanel();
    bs::Camera* camera = targetCamera.Get();
    if (!camera) {
        SetActive(propTools, false);
        return;
    }
    const auto hit = RaycastHitting(kAimDistance, kAimLayerMask);
    bs::GameObject* hitObject = hit ? HitObject(*hit) : nullptr;
    const bool onProp = hitObject && hitObject->CompareTag("Prop");
    // The height written below is read by the next frame's marker position.
    PlaceMarker(MarkerPosition(hit, onProp));
    // With nothing aimed at, the grid keeps its last height.
    if (hitObject) UpdateHeight(*hit, *hitObject);
    ShowBlockInfo(onProp ? hitObject : nullptr, *camera);
}

glm::vec3 PropSpawner::MarkerPosition(const std::optional<bs::RaycastHit>& hit, bool onProp) const {
    if (!hit) return kParked;
    // On a block the point is pushed 1.2 out along the face, so the lattice point is sought beside
    // the block and not within it: a hit at x = 2 on a face pointing to +x is looked up at x =
    // 3.2. Other surfaces use the hit point as it is.
    const glm::vec3 aimed = onProp ? hit->point + hit->normal * kFaceOffset : hit->point;
    const Grid* grid = Grid::GetGrid(Ctx());
    const auto point = grid ? grid->GetNearestBlock(aimed.x, aimed.y, aimed.z) : std::nullopt;
    // No lattice yet (its first frame) or no grid at all: nowhere to build.
    return point.value_or(kParked);
}

bool PropSpawner::MarkerOnSurface() const {
    // An exact comparison works because PlaceMarker writes kParked itself, not a computed value
    // near it.
    const bs::GameObject* marker = markCube.Get();
    return marker && marker->transform().Position() != kParked;
}

void PropSpawner::PlaceMarker(const glm::vec3& position) {
    // The marker is made on first use. After one failed attempt markerFailed_ stays set, and the
    // later frames go on without a marker.
    if (!markCube && !markerFailed_) {
        markCube = Ctx().Instantiate(kMarkerTemplate, position);
        markerFailed_ = !markCube;  // the engine logged why; do not retry every frame
    }
    if (bs::GameObject* marker = markCube.Get()) marker->transform().SetPosition(position);
}

// Picks the height by the kind of face. With a marker 1 high and a hit at y = 3, an underside
// gives 2.5 and a top gives 3.5; a side face takes the y of the aimed object's own position, so
// the new block lines up with it.
void PropSpawner::UpdateHeight(const bs::RaycastHit& hit, const bs::GameObject& hitObject) {
    Grid* grid = Grid::GetGrid(Ctx());
    if (!grid) return;
    const bs::GameObject* marker = markCube.Get();
    const float halfMarker = (marker ? marker->transform().LocalScale().y : 1.0f) * 0.5f;
    // This test must come first: the underside of an upright block is 180 degrees from up, so the
    // next branch would accept it and put the marker up inside the block.
    if (hit.normal.y <= -1.0f + kNormalTolerance) {
        grid->height = hit.point.y - halfMarker;  // an underside: hang below it
    } else if (WholeAngle(hitObject.transform().Up(), hit.normal) != 90) {
        grid->height = hit.point.y + halfMarker;  // a top or slanted face: stand on it
    } else {
        grid->height = hitObject.transform().Position().y;  // a side face: beside it
    }
}

void PropSpawner::ShowBlockInfo(bs::GameObject* block, bs::Camera& camera) {
    // The zero point is never displayed, since without a block the branch below hides the health
    // display.
    const glm::vec3 screen =
        block ? camera.WorldToScreenPoint(block->transform().Position()) : glm::vec3(0.0f);
    if (PropHealth* display = PropHealth::GetPropHealth(Ctx())) {
        // A tagged object without a Prop has no health to display but can still get the tools.
        Prop* prop = block ? block->GetComponent<Prop>() : nullptr;
        if (prop)
            display->SetProp(*prop, screen.x, screen.y);
        else
            display->Hide();
    }
    bs::GameObject* tools = propTools.Get();
    if (!tools) return;
    const bool show = block && !HasNoTools(*block);
    tools->SetActive(show);
    if (show) tools->transform().SetPosition(glm::vec3(ToolsTop(*block, camera), 0.0f));
}

// Works in pixels with y growing upward. The x comes from the block's centre alone; for y it
// gathers candidate tops and takes the free one nearest the wanted place.
glm::vec2 PropSpawner::ToolsTop(const bs::GameObject& block, const bs::Camera& camera) {
    // The tools hang below the block's lowest corner on screen, so the block itself stays in view.
    const bs::Transform& t = block.transform();
    const glm::vec3 centre = camera.WorldToScreenPoint(t.Position());
    float lowest = centre.y;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign on one axis, so i = 5 gives (0.5, -0.5, 0.5). This takes
        // the block to be a unit cube in its local space.
        const glm::vec3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const glm::vec3 p = camera.WorldToScreenPoint(t.TransformPoint(corner));
        // A corner that is not in front of the camera has no meaningful screen position. If all
        // eight are skipped, the centre's y stands.
        if (p.z > 0) lowest = std::min(lowest, p.y);
    }
    bs::GameObject* tools = propTools.Get();
    const bs::Canvas* canvas = tools ? bs::Canvas::Of(*tools) : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    const auto* rect = tools ? tools->GetComponent<bs::UIRect>() : nullptr;
    // sizeDelta is in canvas units: a width of 200 at a scale of 1.5 covers 300 pixels. Without a
    // UIRect the size is zero and only the point itself is placed.
    const glm::vec2 size = (rect ? rect->sizeDelta : glm::vec2(0.0f)) * scale;
    const float gap = kToolsGap * scale;
    // Inside the safe area, and off every control and label drawn under them, as near the wanted
    // place as it can be.
    const bs::Rect safe = bs::Canvas::SafeArea(Ctx().screen());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. Tools 300 wide in an area from 0 to 200 get 150 for both bounds and start at the
    // left edge.
    const float x = std::clamp(centre.x, safe.min.x + size.x * 0.5f,
                               std::max(safe.min.x + size.x * 0.5f, safe.Max().x - size.x * 0.5f));
    // These bound the top edge, so the lower one leaves room for the full height: an area from 0
    // to 1080 with tools 100 high allows tops from 100 to 1080.
    const float low = safe.min.y + size.y, high = std::max(low, safe.Max().y);
    const float wanted = std::clamp(lowest - gap, low, high);
    const PropHealth* display = PropHealth::GetPropHealth(Ctx());
    const bs::GameObject* health = display ? &display->object() : nullptr;
    const std::vector<bs::Rect> taken =
        tools ? bs::ShownRectsUnder(Ctx(), *tools, {health}) : std::vector<bs::Rect>{};
    auto clear = [&](float top) {
        const bs::Rect r{{x - size.x * 0.5f, top - size.y}, size};
        return std::none_of(taken.begin(), taken.end(), [&](const bs::Rect& o) { return Overlap(r, o); });
    };
    // The wanted top, and the tops that just clear each element above or below.
    std::vector<float> tops{wanted};
    for (const bs::Rect& o : taken) {
        // For an element from y 200 to 260, tools 100 high and a gap of 10, the tops tried are 370
        // (above it) and 190 (below it). Clamping can push a candidate back onto an element, so
        // each one is still tested by clear.
        tops.push_back(std::clamp(o.Max().y + gap + size.y, low, high));
        tops.push_back(std::clamp(o.min.y - gap, low, high));
    }
    // The wanted top is tried first at distance zero, so it wins whenever it is free; on a tie the
    // earlier candidate stays.
    std::optional<float> best;
    for (float top : tops)
        if (clear(top) && (!best || std::abs(top - wanted) < std::abs(*best - wanted))) best = top;
    // When no candidate is free, the tools take the wanted place and overlap something.
    return {x, best.value_or(wanted)};
}

// ---------------------------------------------------------------- the building panel

void PropSpawner::Switch() {
    if (canBuild) SwitchBuildingPanel();
}

// Flips the state without looking at canBuild, which OnFrame relies on to close the panel. The
// slide is not told buildMode, so the two stay in step only while both change together here.
void PropSpawner::SwitchBuildingPanel() {
    bs::GameObject* panel = inventory.Get();
    if (auto* slide = panel ? panel->GetComponent<LerpAnimation>() : nullptr) slide->SwitchAndStart(1);
    buildMode = !buildMode;
    MoveJoystick(buildMode);
}

void PropSpawner::MoveJoystick(bool panelOpen) {
    bs::GameObject* area = joystick.Get();
    auto* pad = area ? area->GetComponent<bs::Joystick>() : nullptr;
    if (!panelOpen) {
        // A floating joystick in the lower left corner, clear of a phone's notch and home bar.
        if (area) area->transform().SetPosition(glm::vec3(bs::Canvas::SafeArea(Ctx().screen()).min, 0.0f));
        SetActive(stick, false);
        SetActive(joystickBase, false);
        if (pad) pad->hideOnRelease = true;
        return;
    }
    // A fixed joystick beside the open panel.
    bs::GameObject* spot = MultiTag::FindFirst(Ctx(), "JoystickBuildModePosition");
    // Without an object tagged for the spot, the joystick stays where it is and only its looks and
    // behaviour change.
    if (area && spot) area->transform().SetPosition(spot->transform().Position());
    SetActive(joystickBase, true);
    if (pad) pad->hideOnRelease = false;
    if (bs::GameObject* knob = stick.Get()) {
        knob->SetActive(true);
        // Copying the local position lines the stick up with the joystick only if both are placed
        // relative to the same parent.
        if (area) knob->transform().SetLocalPosition(area->transform().LocalPosition());
    }
}

void PropSpawner::OpenInventory() {
    // Goes through Switch, so the panel stays closed while canBuild is false; an open panel is
    // left alone.
    if (!buildMode) Switch();
}

void PropSpawner::SetEnabledProps(bool b) {
    allowNewProps = b;
    SetActive(specialPropButton, b);
}

// ---------------------------------------------------------------- removing and carrying

void PropSpawner::DestroyObject() {
    // This cast uses all layers, unlike the one in OnFrame, so it can meet an object that the
    // aiming ray passes through.
    const auto hit = RaycastHitting(kAimDistance);
    if (!hit) return;
    bs::GameObject* block = HitObject(*hit);
    // Only blocks: the ray may have slid onto the map since the tools were shown.
    if (!block || !block->CompareTag("Prop")) {
        Ctx().log().Debug("DestroyObject: the aimed object is no block; nothing removed");
        return;
    }
    // The room refuses to remove another player's block; without a word the press would seem lost.
    if (!BuildingLinks::MayDestroyInRoom(*block)) return BuildingLinks::ShowBanner(Ctx(), kNotYourBlock);
    // The sound is tied to the result, so a removal that did not go through stays silent.
    if (BuildingLinks::DestroyInRoom(*block)) BuildingLinks::PlayOnPlayerCamera(Ctx(), kDestroySound);
}

// One button both picks up and drops: while an anchor exists, the press ends the carry and no ray
// is cast.
void PropSpawner::Pick() {
    const bs::Camera* camera = targetCamera.Get();
    if (!camera) return;
    if (bs::GameObject* anchor = grabbingObject.Get()) return Drop(*anchor);
    const auto hit = RaycastHitting(kPickDistance);
    bs::GameObject* block = hit ? HitObject(*hit) : nullptr;
    if (!block || !block->CompareTag("Prop")) return;
    // The distance is taken to the same point where the anchor is put, so the block is held at the
    // depth where it was touched and does not jump when the carry starts.
    grabDistance = glm::distance(camera->transform().Position(), hit->point);
    bs::GameObject* anchor = Ctx().CreateObject("PropAnchor");
    anchor->transform().SetPosition(hit->point);
    block->transform().SetParent(&anchor->transform(), true);
    // A kinematic body is not moved by gravity or contacts, which would otherwise work against the
    // anchor.
    if (auto* body = block->GetComponent<bs::Rigidbody>()) body->isKinematic = true;
    if (auto* sync = block->GetComponent<PropSerialization>()) sync->SetCarriedHere(true);
    grabbingObject = anchor;
}

// Clears grabbingObject before anything else, so the carry ends even if the block is gone. A block
// with a Prop is loosened for everyone; one without has just its local body released.
void PropSpawner::Drop(bs::GameObject& anchor) {
    grabbingObject.Reset();
    bs::Transform* first = anchor.transform().Child(0);
    if (!first) return;  // the block was removed while carried
    bs::GameObject& block = first->Object();
    // Undoes the mark set in Pick; left on, this client's own moves would keep winning over the
    // stream.
    if (auto* sync = block.GetComponent<PropSerialization>()) sync->SetCarriedHere(false);
    // Loose on every client, so it lands in the same place everywhere.
    if (Prop* prop = block.GetComponent<Prop>())
        prop->MakeLooseEverywhere();
    else if (auto* body = block.GetComponent<bs::Rigidbody>())
        body->isKinematic = false;
}

void PropSpawner::OnPhysicsStep() {
    bs::GameObject* anchor = grabbingObject.Get();
    const bs::Camera* camera = targetCamera.Get();
    if (!anchor || !camera) return;
    // The share of the gap closed in this step: 0.02 s gives 0.16, so a gap of 5 shrinks by 0.8.
    // The cap at 1, reached at 0.125 s, stops a long step from overshooting the target.
    const float k = std::clamp(Ctx().time().DeltaTime() * kCarrySpeed, 0.0f, 1.0f);
    const glm::vec3 from = anchor->transform().Position();
    anchor->transform().SetPosition(from + (GetCenterCameraPointUsingDistance(grabDistance) - from) * k);
    // The block looks against the camera's forward direction, so it keeps one side to the player
    // as the view turns. There is no child when the block was removed while carried.
    if (bs::Transform* block = anchor->transform().Child(0))
        block->LookAt(block->Position() - camera->transform().Forward());
}

/*
 * Picks, every frame, the one building hint the player should see and puts it in the panel that is
 * this object's first child. Due looks at the match, the build tool and the blocks around the
 * player, records the steps it finds done in a bit mask, and returns the first one still open;
 * Show then runs only when that answer changes. The mask is read from the profile in OnStart and
 * written back whenever a bit is added, so a finished step stays finished even if its blocks are
 * gone later.
 */
#include "frontend/FirstMatchHints.h"

#include <cmath>

#include "building/Grid.h"
#include "building/Prop.h"
#include "building/PropSpawner.h"
#include "core/DisasterManager.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Text.h"
#include "player/PlayerStatus.h"

BS_COMPONENT(FirstMatchHints);

namespace {

using Step = FirstMatchHints::Step;

constexpr float kBlock = 2.0f;  // a block's edge and the grid's step

bool IsWater(const std::string& disaster) {
    return disaster == "DFlood" || disaster == "DTsunami";
}

// Where the blocks around the player stand, measured from the body's centre and its grid cell.
struct Around {
    glm::vec3 body{0.0f};
    glm::vec3 cell{0.0f};  // the grid point under the player (y unused)

    // A block in the cell dx, dz steps away whose centre lies between low and high above the body.
    bool Block(bs::Context& ctx, int dx, int dz, float low, float high) const {
        // With the cell at x = 10 and dx = 1, a block matches if its centre's x lies strictly
        // between 11 and 13.
        const float x = cell.x + dx * kBlock, z = cell.z + dz * kBlock;
        for (Prop* p : ctx.FindObjectsOfType<Prop>()) {
            const glm::vec3 b = p->transform().Position();
            if (std::fabs(b.x - x) < kBlock * 0.5f && std::fabs(b.z - z) < kBlock * 0.5f &&
                b.y - body.y > low && b.y - body.y < high)
                return true;
        }
        return false;
    }
    // Two rows of blocks on the eight cells around the player's.
    bool Ringed(bs::Context& ctx) const {
        // Measured from the body's centre, the lower row spans -1.5 to 1 and the upper row 1 to 3.
        // Corners count too, so a ring takes at least sixteen blocks.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                if ((dx || dz) && (!Block(ctx, dx, dz, -kBlock * 0.75f, kBlock * 0.5f) ||
                                   !Block(ctx, dx, dz, kBlock * 0.5f, kBlock * 1.5f)))
                    return false;
        return true;
    }
    // A block centred 1.5 to 8 above the body is enough, with or without walls around it.
    bool Roofed(bs::Context& ctx) const { return Block(ctx, 0, 0, kBlock * 0.75f, kBlock * 4); }
    // Standing on a block with the feet two blocks or more above the ground.
    bool OnPillar(bs::Context& ctx) const {
        // The first test uses the world height (above 4), the second a block centred 0.5 to 3
        // below the body.
        return body.y > kBlock * 2 && Block(ctx, 0, 0, -kBlock * 1.5f, -kBlock * 0.25f);
    }
};

bool PlacedABlock(bs::Context& ctx) {
    for (Prop* p : ctx.FindObjectsOfType<Prop>())
        if (auto* id = p->object().GetComponent<bs::net::NetworkIdentity>(); id && id->IsMine()) return true;
    return false;
}

}  // namespace

const char* FirstMatchHints::Line(Step step) {
    switch (step) {
        case Step::OpenPanel:
            return "Tap Build to open your blocks";
        case Step::Place:
            return "Aim at the ground in front of you and tap Place";
        case Step::Ring:
            return "Close a ring of walls around you, two blocks high";
        case Step::Roof:
            return "Roof: look up at the inner side of the wall's top row and tap Place";
        case Step::Pillar:
            return "Water is coming: stack a pillar of blocks and stand on top";
        case Step::None:
            break;
    }
    return "";
}

void FirstMatchHints::OnStart() {
    done_ = LocalProfile::GetInt(Ctx(), kDoneKey, 0);
    // showing_ already starts as None, so OnFrame alone would not hide a panel that begins
    // visible.
    Show(Step::None);
}

void FirstMatchHints::OnFrame() {
    const Step due = Due();
    if (due != showing_) Show(due);
}

bool FirstMatchHints::Done(Step step) const {
    // Bit n stands for the step of value n: a mask of 5 (binary 101) means OpenPanel and Ring are
    // done. None must not be passed, as -1 is no valid shift.
    return (done_ >> static_cast<int>(step)) & 1;
}

void FirstMatchHints::MarkDone(Step step) {
    // Due calls this every frame while a step's condition holds; the early return spares a profile
    // write each time.
    if (Done(step)) return;
    done_ |= 1 << static_cast<int>(step);
    LocalProfile::SetInt(Ctx(), kDoneKey, done_);
}

Step FirstMatchHints::Due() {
    bs::Context& ctx = Ctx();
    if (SharedPrefsManager::Survived(ctx) > 0) return Step::None;  // taught
    DisasterManager* match = DisasterManager::GetDisasterManager(ctx);
    PropSpawner* tool = PropSpawner::GetPropSpawner(ctx);
    PlayerStatus* me = PlayerStatus::currentPlayerStatus(ctx).Get();
    if (!match || !tool || !me || !match->canBuild || !tool->canBuild) return Step::None;

    // The cell falls back to the player's own position when there is no grid or no nearest point.
    Around around{me->transform().Position(), me->transform().Position()};
    if (const Grid* grid = Grid::GetGrid(ctx)) {
        if (auto point = grid->GetNearestBlock(around.body.x, around.body.y, around.body.z))
            around.cell = *point;
    }
    // All steps are marked before one is chosen, so something built ahead of its hint is not asked
    // for afterwards.
    if (tool->buildMode) MarkDone(Step::OpenPanel);
    if (PlacedABlock(ctx)) MarkDone(Step::Place);
    if (around.Ringed(ctx)) MarkDone(Step::Ring);
    if (around.Roofed(ctx)) MarkDone(Step::Roof);
    if (around.OnPillar(ctx)) MarkDone(Step::Pillar);

    bool water = false;
    for (const std::string& d : match->currentDisasters) water = water || IsWater(d);
    if (water) return Done(Step::Pillar) ? Step::None : Step::Pillar;  // a hut does not keep water out
    for (const Step s : {Step::OpenPanel, Step::Place, Step::Ring, Step::Roof})
        if (!Done(s)) return s;
    return Step::None;
}

void FirstMatchHints::Show(Step step) {
    // Must come before showing_ is overwritten, since the log line names the old hint.
    if (showing_ != Step::None && step != showing_)
        Ctx().log().Info(std::string("hint gone: ") + Line(showing_));
    showing_ = step;
    // The panel, and the line in it.
    if (bs::Transform* panel = transform().ChildCount() ? transform().Child(0) : nullptr) {
        panel->Object().SetActive(step != Step::None);
        bs::Transform* line = panel->ChildCount() ? panel->Child(0) : nullptr;
        if (auto* t = line ? line->Object().GetComponent<bs::Text>() : nullptr) t->text = Line(step);
    }
    if (step != Step::None) Ctx().log().Info(std::string("hint: ") + Line(step));
}

/*
 * Swaps the sprite of the image on its own object, either from a repeating timer or once for a
 * named disaster. StartSorting runs Shuffle through an owned interval; SetDisaster ends that timer
 * and shows the given icon. The interval handle is the only state, and starting, setting and
 * destroying all go through StopSorting.
 */
#include "core/RandomDisasterIcon.h"

#include "core/HudLinks.h"
#include "core/LogText.h"
#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Image.h"

BS_COMPONENT(RandomDisasterIcon, [](bs::TypeBuilder<RandomDisasterIcon>& t) {
    t.Method("StartSorting", &RandomDisasterIcon::StartSorting)
        .Method("StopSorting", &RandomDisasterIcon::StopSorting);
});

RandomDisasterIcon* RandomDisasterIcon::GetRandomDisasterIcon(bs::Context& ctx) {
    return ctx.FindObjectOfType<RandomDisasterIcon>();
}

void RandomDisasterIcon::StartSorting() {
    // A second start without a stop would leave a shuffle running for ever, overwriting the drawn icon.
    StopSorting();
    interval = StartOwnedInterval(*this, &RandomDisasterIcon::Shuffle, 0.1f);
}

void RandomDisasterIcon::SetDisaster(const std::string& disaster) {
    // The timer must end first, or a later tick would replace the drawn icon.
    StopSorting();
    ShowIconOf(disaster);
}

void RandomDisasterIcon::StopSorting() {
    Norrin::Timers::Interval::Stop(interval);
    interval.Reset();
}

void RandomDisasterIcon::Shuffle() {
    std::vector<std::string> pool = HudLinks::DisasterPool(Ctx());
    // An empty pool has no valid index; with 3 names the draw below is 0, 1 or 2.
    if (pool.empty()) return;
    ShowIconOf(pool[static_cast<size_t>(Ctx().random().Range(0, static_cast<int>(pool.size())))]);
}

void RandomDisasterIcon::ShowIconOf(const std::string& disaster) {
    auto* image = object().GetComponent<bs::Image>();
    if (!image) return Ctx().log().Debug("RandomDisasterIcon: no image on " + object().Name());
    // A disaster named "Flood" would use the sprite "Flood/icon".
    if (!image->SetSprite(disaster + "/icon"))
        Ctx().log().Debug("RandomDisasterIcon: no icon texture for \"" + LogText::OneLine(disaster) + "\"");
}

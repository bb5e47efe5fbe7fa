/*
 * Turns the sounds now playing into caption lines on screen. Each frame OnFrame collects the
 * captions of the audible sources: a looping sound keeps its line while it plays, any other gets
 * one for kHold from the moment it is first noticed. seen_ remembers the voices of the last frame,
 * heldUntil_ the end time of each held caption, and Show puts the joined lines on the panel.
 */
#include "frontend/SoundCaptions.h"

#include <vector>

#include "economy/PlayerSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

BS_COMPONENT(SoundCaptions);

std::string SoundCaptions::CaptionOf(const bs::audio::AudioSource& source) {
    const std::string& name = source.object().Name();
    if (name == "TsunamiWave") return "[The wave roars]";
    if (name == "UFO") return "[The UFO hums]";
    if (name == "BlizzardSound") return "[Blizzard wind howls]";
    if (source.clip == "thunder") return "[Thunder]";
    return "";
}

void SoundCaptions::OnStart() {
    Show("");
}

void SoundCaptions::OnFrame() {
    bs::Context& ctx = Ctx();
    if (!PlayerSettings::Of(ctx).captions) {
        heldUntil_.clear();
        return Show("");
    }
    const double now = ctx.time().Now();
    std::vector<std::string> lines;
    // Two sources with the same caption share one line.
    auto add = [&lines](const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return;
        lines.push_back(line);
    };
    std::set<uint64_t> playing;
    for (bs::audio::AudioSource* s : ctx.FindObjectsOfType<bs::audio::AudioSource>()) {
        if (!s->IsPlaying() || s->Attenuation() <= 0.0f) continue;
        const std::string caption = CaptionOf(*s);
        if (caption.empty()) continue;
        if (s->loop) {
            add(caption);
            continue;
        }
        playing.insert(s->Voice());
        // Only a voice not seen in the last frame sets the time, so a long sound does not prolong
        // its caption, while a second thunder does.
        if (!seen_.count(s->Voice())) heldUntil_[caption] = now + kHold;
    }
    seen_ = std::move(playing);
    for (auto it = heldUntil_.begin(); it != heldUntil_.end();) {
        if (it->second <= now) {
            it = heldUntil_.erase(it);
            continue;
        }
        add(it->first);
        ++it;
    }
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    Show(text);
}

void SoundCaptions::Show(const std::string& text) {
    // Empty text goes on even when nothing was shown before, so the call in OnStart really hides
    // the panel.
    if (text == shown_ && !text.empty()) return;
    if (!text.empty() && text != shown_) Ctx().log().Info("caption: " + text);
    shown_ = text;
    // The panel, and the lines in it.
    if (bs::Transform* panel = transform().ChildCount() ? transform().Child(0) : nullptr) {
        panel->Object().SetActive(!text.empty());
        bs::Transform* line = panel->ChildCount() ? panel->Child(0) : nullptr;
        if (auto* t = line ? line->Object().GetComponent<bs::Text>() : nullptr) t->text = text;
    }
}

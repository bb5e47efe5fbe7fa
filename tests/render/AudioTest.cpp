/*
 * Tests sound without a sound card, from the made-up samples through the mixer to the sources in a
 * scene. A source names its clip and plays it as a voice in the mixer of its context's audio
 * system. Game time moves that voice on, so the tests advance the context and then look at whether
 * the source still plays and how loud it is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/Context.h"

using namespace bs::audio;

TEST(AudioClip, EveryGameSoundIsMadeAudibleAndWithinRange) {
    for (const std::string& name : BuiltInClipNames()) {
        auto clip = SynthesizeClip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->Seconds(), 0.1) << name;
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.5f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // A jump from silence straight to a loud sample would be heard as a click.
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f) << name << " starts without a click";
    }
    EXPECT_EQ(SynthesizeClip("no_such_sound"), nullptr);
}

TEST(Mixer, MixesVoicesClippedAndEndsThemWhenTheyRunOut) {
    auto loud = std::make_shared<AudioClip>();
    loud->samples.assign(100, 0.8f);
    Mixer m;
    uint64_t a = m.Play(loud, 1.0f, false);
    uint64_t b = m.Play(loud, 1.0f, true);
    std::vector<float> out;
    // Both voices add up to 1.6, which has to be cut to 1.
    m.Mix(out, 60);
    EXPECT_EQ(out[0], 1.0f) << "two voices at 0.8 are clipped";
    // The clip has 100 samples and 60 are used up, so it ends 40 samples into this block. The
    // single voice stops there and the looping one starts over, which leaves it alone at sample 50
    // with 0.8.
    m.Mix(out, 60);
    EXPECT_FALSE(m.IsPlaying(a));
    EXPECT_TRUE(m.IsPlaying(b)) << "a looping voice starts over";
    EXPECT_FLOAT_EQ(out[50], 0.8f);
    m.Stop(b);
    m.Mix(out, 10);
    // The buffer is filled anew by each Mix, so nothing of the previous block remains.
    EXPECT_EQ(out[0], 0.0f);
    // 0 is the answer for a voice that was not started.
    EXPECT_EQ(m.Play(nullptr, 1.0f, false), 0u);
}

TEST(AudioSource, PlaysForTheClipsLengthInGameTimeWithoutADevice) {
    bs::Context ctx{bs::ContextOptions{"audio", "", 1}};
    AudioSystem* sound = CreateAudioSystem(ctx, false);
    EXPECT_FALSE(sound->HasDevice());
    auto* src = ctx.CreateObject("Coin")->AddComponent<AudioSource>();
    src->clip = "coin";
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // The coin has to end between 0.2 and 0.5 seconds of game time.
    ctx.RunFor(0.2);
    EXPECT_TRUE(src->IsPlaying());
    ctx.RunFor(0.3);
    EXPECT_FALSE(src->IsPlaying());

    src->clip = "wind";
    src->loop = true;
    src->Play();
    ctx.RunFor(10.0);
    EXPECT_TRUE(src->IsPlaying());
    src->object().SetActive(false);  // a hidden source falls silent
    EXPECT_FALSE(src->IsPlaying());
    // Hiding the object has to free the voice in the mixer as well, or the endless wind would stay
    // there.
    EXPECT_EQ(sound->mixer().VoiceCount(), 0u);
}

TEST(AudioSource, UnknownClipsAndClientsWithoutSoundAreHarmless) {
    // This context has no audio system yet, and playing must simply do nothing.
    bs::Context quiet{bs::ContextOptions{"quiet", "", 1}};
    auto* src = quiet.CreateObject("Thunder")->AddComponent<AudioSource>();
    src->clip = "thunder";
    src->Play();
    src->PlayOneShot("shot");
    EXPECT_FALSE(src->IsPlaying());

    CreateAudioSystem(quiet, false);
    src->clip = "nothing";
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    src->playOnEnable = true;
    src->clip = "thunder";
    // Setting playOnEnable starts nothing on an object that is already active, so it is switched
    // off and on again.
    src->object().SetActive(false);
    src->object().SetActive(true);
    EXPECT_TRUE(src->IsPlaying());
}

TEST(AudioSource, SpatialSourcesFadeWithTheirDistanceFromTheListener) {
    bs::Context ctx{bs::ContextOptions{"ears", "", 1}};
    AudioSystem* sound = CreateAudioSystem(ctx, false);
    bs::GameObject* source = ctx.CreateObject("Thunder");
    auto* s = source->AddComponent<AudioSource>();
    s->clip = "wind";
    s->loop = true;
    source->transform().SetPosition({40, 0, 0});
    s->Play();
    EXPECT_FLOAT_EQ(s->Attenuation(), 1.0f) << "nobody listens: full volume";

    bs::GameObject* ear = ctx.CreateObject("Camera");
    ear->AddComponent<AudioListener>();
    // The attenuation is brought up to date by a frame, so moving the listener shows only after
    // one has run.
    ctx.Frame(0.02f);
    const float far = s->Attenuation();
    EXPECT_LT(far, 0.2f);
    EXPECT_GT(far, 0.0f);
    struct Case {
        float distance;
        float lo, hi;
    };
    // Full volume holds up to 6 units, then the sound fades until nothing is left at 95.
    for (const Case c :
         {Case{0, 1, 1}, Case{6, 1, 1}, Case{12, 0.3f, 0.5f}, Case{89, 0.0f, 0.02f}, Case{95, 0, 0}}) {
        const float a = AudioSource::Attenuation(c.distance, s->minDistance, s->maxDistance);
        EXPECT_GE(a, c.lo) << c.distance;
        EXPECT_LE(a, c.hi) << c.distance;
    }
    // The playing voice follows as the listener walks up to the source.
    ear->transform().SetPosition({38, 0, 0});
    ctx.Frame(0.02f);
    EXPECT_FLOAT_EQ(s->Attenuation(), 1.0f);
    EXPECT_GT(sound->mixer().VoiceCount(), 0u);
    s->spatial = false;
    ear->transform().SetPosition({-500, 0, 0});
    ctx.Frame(0.02f);
    EXPECT_FLOAT_EQ(s->Attenuation(), 1.0f) << "an interface sound is heard everywhere";
}

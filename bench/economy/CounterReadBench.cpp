// What the heads-up counters cost: each reads the profile every frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/ProfileCounterText.h"
#include "platform/engine/Context.h"

namespace {

class ProfileFixture : public benchmark::Fixture {
public:
    // mkdtemp fills in the XXXXXX in place, so each set-up works in a folder of its own. The
    // context comes first because the profile is opened on it, and the balance and experience are
    // written last, before any timing.
    void SetUp(const benchmark::State&) override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bs-bench-economy-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        ctx = std::make_unique<bs::Context>(bs::ContextOptions{"bench", "", 1});
        LocalProfile::Open(*ctx, folder);
        N_LocalPlayer::SetLocalCurrency(*ctx, 1234);
        N_LocalPlayer::SetXP(*ctx, 5);
    }
    void TearDown(const benchmark::State&) override {
        // The profile is closed while its context still exists, and the folder goes last. The
        // error_code overload keeps a failed removal from throwing.
        LocalProfile::Close(*ctx);
        ctx.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::unique_ptr<bs::Context> ctx;
    std::filesystem::path folder;
};

BENCHMARK_F(ProfileFixture, CoinBalanceRead)(benchmark::State& state) {
    // DoNotOptimize keeps the compiler from dropping a read whose result nothing else uses.
    for (auto _ : state) benchmark::DoNotOptimize(N_LocalPlayer::GetLocalCurrency(*ctx));
}

// The experience counter: experience, level and target, formatted as "5/8".
BENCHMARK_F(ProfileFixture, ExperienceTextRead)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ProfileCounterText::ExperienceText(*ctx));
}

}  // namespace

BENCHMARK_MAIN();

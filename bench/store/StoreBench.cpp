// Reads and writes per second of the profile store, and the cost of the tamper-resistant values.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "platform/store/ProfileStore.h"
#include "platform/store/SafeBuffer.h"
#include "platform/store/SafeValue.h"

namespace {

namespace fs = std::filesystem;
using bs::store::ProfileStore;

// A profile of the game's size (a few hundred keys) in a folder of its own, removed afterwards.
class BenchProfile {
public:
    BenchProfile() {
        std::string pattern = (fs::temp_directory_path() / "bs-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        opened_ = ProfileStore::Open(dir_);
        for (int i = 0; i < 300 && opened_.store; ++i) opened_.store->SetInt("DItem" + std::to_string(i), i);
        if (opened_.store) opened_.store->SetString("property_nickname", "Player12345");
    }
    ~BenchProfile() {
        Close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ProfileStore* Store() const { return opened_.store.get(); }
    // Keeps the files and lets another store open them.
    void Close() { opened_ = {}; }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
    bs::store::OpenResult opened_;
};

// The cached read the game does every frame.
void BM_StoreGet(benchmark::State& state, void (*read)(const ProfileStore&)) {
    BenchProfile profile;
    if (!profile.Store()) return state.SkipWithError("cannot open a profile");
    for (auto _ : state) read(*profile.Store());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_StoreGet, Int,
                  [](const ProfileStore& s) { benchmark::DoNotOptimize(s.GetInt("DItem150")); });
BENCHMARK_CAPTURE(BM_StoreGet, String,
                  [](const ProfileStore& s) { benchmark::DoNotOptimize(s.GetString("property_nickname")); });

// Each write is a committed, synced transaction: this measures the disk's sync rate more than the store.
void BM_StoreSetInt(benchmark::State& state) {
    BenchProfile profile;
    if (!profile.Store()) return state.SkipWithError("cannot open a profile");
    int coins = 0;
    for (auto _ : state) {
        if (!profile.Store()->SetInt("player_local_currency", ++coins))
            return state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt)->UseRealTime();

// Start-up cost: checking, decrypting and caching every record.
void BM_StoreOpen(benchmark::State& state) {
    BenchProfile profile;
    profile.Close();
    for (auto _ : state) {
        if (!ProfileStore::Open(profile.Dir()).store) return state.SkipWithError("cannot reopen the profile");
    }
}
BENCHMARK(BM_StoreOpen)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SafeIntReadWrite(benchmark::State& state) {
    bs::store::SafeInt health = 100;
    for (auto _ : state) {
        health -= 1;
        benchmark::DoNotOptimize(health.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SafeIntReadWrite);

void BM_SafeStringRead(benchmark::State& state) {
    const bs::store::SafeString resource = "SP2_Character_Reporter_Black";
    for (auto _ : state) benchmark::DoNotOptimize(resource.Get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SafeStringRead);

}  // namespace

BENCHMARK_MAIN();

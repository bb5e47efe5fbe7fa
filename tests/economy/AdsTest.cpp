/*
 * Drives rewarded videos, interstitials and the banner through the AdsManager against a local
 * advertising service, on the context's simulated clock. Start writes the settings, then builds
 * the service, the display, the reward buttons and the manager. The fixture tests then press
 * buttons or call the manager, run frames, and compare the profile's coins and gems with what the
 * service has shown. Effects such as a closing overlay or a flying reward take frames, so the time
 * run before a check is part of the check. The last test starts the client program as a child
 * process and reads its log instead.
 */
#include <cstdio>
#include <string>

#include "EconomyFixture.h"
#include "economy/AdsButtons.h"
#include "economy/AdsManager.h"
#include "economy/N_LocalPlayer.h"
#include "platform/ads/AdsSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

using P = N_LocalPlayer;
using bs::ads::AdFormat;

namespace {

class AdsTest : public EconomyTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    // The key and the fill plan are written before the service and the manager exist, so neither
    // can begin with other values. The display comes before any reward because the reward icons
    // fly to its counters. The 0.1 s at the end, six frames, gives the manager time to register
    // itself and ask for its first advertisements.
    void Start(const std::string& fill = "always",
               const std::string& key = bs::ads::AdsSettings::kDefaultApplicationKey) {
        bs::ads::Settings(ctx).applicationKey = key;
        ASSERT_TRUE(bs::ads::FillPlan::Parse(fill, bs::ads::Settings(ctx).fill));
        service = bs::ads::CreateLocalAdService(ctx);
        ctx.Instantiate("EconomyHUD");
        buttons = ctx.Instantiate("RewardButtons");
        ctx.Instantiate("AdsManager");
        ctx.RunFor(0.1, kDt);
        ads = AdsManager::GetAdsManager(ctx);
        ASSERT_NE(ads, nullptr);
    }
    // An overlay that has been closed can still be returned while its destruction is pending, so
    // one that is being destroyed already counts as gone.
    bool Up() { return service->Overlay() && !service->Overlay()->IsDestroying(); }
    // Watches the video on screen to its end, and the reward icons to the counters.
    void WatchToTheEnd() {
        ASSERT_TRUE(Up());
        // The extra 0.2 s carries the clock past the length of the video, which has to go away
        // without a click.
        ctx.RunFor(bs::ads::Settings(ctx).rewardedSeconds + 0.2, kDt);
        EXPECT_FALSE(Up());
        // Callers compare balances as soon as this returns, so the wait has to outlast the flight
        // of the icons; a coin still in the air is not in the profile yet.
        ctx.RunFor(4.0, kDt);
    }
    // The name must be that of an object below RewardButtons that carries a Button, since the
    // result of Find is used directly. The frame after the click lets what it started take effect
    // before the caller looks.
    void Press(const char* button) {
        buttons->Find(button)->GetComponent<bs::Button>()->Click();
        ctx.Frame(kDt);
    }
    std::pair<int, int> CoinsAndGems() { return {P::GetLocalCurrency(ctx), P::GetLocalGems(ctx)}; }

    // These stay null until Start has run, and nothing here deletes them. The test of the
    // interstitial counter leaves them null and works in contexts of its own.
    bs::ads::LocalAdService* service = nullptr;
    AdsManager* ads = nullptr;
    bs::GameObject* buttons = nullptr;
};

}  // namespace

TEST_F(AdsTest, ARewardedVideoPaysWhatTheLastRewardButtonAsked) {
    Start();
    ads->ShowRewarded();  // before any reward button: a coin
    ctx.Frame(kDt);
    WatchToTheEnd();
    EXPECT_EQ(CoinsAndGems(), std::make_pair(1, 0));

    Press("Reward1Gem");
    WatchToTheEnd();
    EXPECT_EQ(CoinsAndGems(), std::make_pair(1, 1)) << "exactly one gem and no coin";
    // Shown without a press, so what it pays can come only from the choice that the gem button
    // left in the manager.
    ads->ShowRewarded();
    ctx.Frame(kDt);
    WatchToTheEnd();
    EXPECT_EQ(CoinsAndGems(), std::make_pair(1, 2)) << "the gem choice stays";

    Press("Reward1Coin");
    WatchToTheEnd();
    EXPECT_EQ(CoinsAndGems(), std::make_pair(2, 2));
    // The four are the coin paid by default, the gem from the button, the gem repeated without a
    // button and the coin from the button, which add up to the two coins and two gems above.
    EXPECT_EQ(service->ShownCount(AdFormat::RewardedVideo), 4) << "a new video is asked for after each one";
}

TEST_F(AdsTest, AVideoClosedBeforeItsEndPaysNothing) {
    Start();
    Press("Reward1Gem");
    ASSERT_TRUE(Up());
    // Stops one second short of the end, when the reward is not yet earned.
    ctx.RunFor(bs::ads::Settings(ctx).rewardedSeconds - 1.0, kDt);
    bs::Button* close = service->CloseButton();
    ASSERT_NE(close, nullptr);
    close->Click();
    // Five seconds is longer than the rest of the video and the flight of an icon together, so a
    // payment that came late would still show in the balances.
    ctx.RunFor(5.0, kDt);
    EXPECT_FALSE(Up());
    EXPECT_EQ(CoinsAndGems(), std::make_pair(0, 0));
    EXPECT_TRUE(ads->IsRewardedLoaded()) << "the next video is there for the next press";
}

TEST_F(AdsTest, RewardButtonsWaitForAVideo) {
    Start("10");  // the first video loads, the one after it does not
    auto* coin = buttons->Find("Reward1Coin")->GetComponent<bs::Button>();
    EXPECT_TRUE(coin->interactable);
    Press("Reward1Coin");
    WatchToTheEnd();
    EXPECT_EQ(CoinsAndGems(), std::make_pair(1, 0));
    EXPECT_FALSE(ads->IsRewardedLoaded());
    EXPECT_FALSE(coin->interactable);
    coin->Click();  // a button that cannot be pressed
    // Called on the manager itself, past the disabled button. The choice moves from coin to gem
    // although there is no video to show, so the check of rewardCode below cannot pass on the
    // earlier coin press.
    ads->Reward1Gem();
    ctx.Frame(kDt);
    EXPECT_FALSE(Up());
    EXPECT_EQ(ads->rewardCode, AdsManager::REWARD_GEM) << "the choice is made even when no video is ready";
}

TEST_F(AdsTest, ShowInterstitialWithACounterShowsFromTheNthRequestOnWhenOneIsLoaded) {
    struct Case {
        const char* fill;
        const char* requests;  // per request: '.' right after the last one, '-' after a 1.5 s pause
        const char* shownAt;   // per request: 1 when an advertisement was shown
    };
    // With a counter of 3 and a full supply, requests 1 and 2 only count, the third shows and the
    // count starts over, so the sixth shows next. In the last case the third request reaches the
    // count with nothing loaded; the pause before the fourth leaves time for another load, which
    // the plan's 1 answers.
    const Case cases[] = {
        {"always", ".......", "0010010"},
        {"never", "...-...", "0000000"},
        // Requests made while nothing is loaded still count: the fourth finds one and shows it.
        {"01", "...-", "0001"},
    };
    for (const Case& c : cases) {
        // A context for each case, so that requests counted in one do not carry over into the
        // next.
        bs::Context local{bs::ContextOptions{"ads", BRICKSTORM_ASSETS, 3}};
        ASSERT_TRUE(bs::ads::FillPlan::Parse(c.fill, bs::ads::Settings(local).fill));
        auto* layer = bs::ads::CreateLocalAdService(local);
        local.Instantiate("AdsManager");
        local.RunFor(0.1, kDt);
        AdsManager* manager = AdsManager::GetAdsManager(local);
        ASSERT_NE(manager, nullptr);
        std::string shown;
        for (const char* r = c.requests; *r; ++r) {
            if (*r == '-') local.RunFor(1.5, kDt);
            const int before = layer->ShownCount(AdFormat::Interstitial);
            manager->ShowInterstitial(3);
            // The count is compared across the call alone, so an advertisement has to appear
            // during the request itself to be marked 1.
            shown += layer->ShownCount(AdFormat::Interstitial) > before ? '1' : '0';
            // An open interstitial would block the requests that follow, and its close button does
            // not work until the countdown is over, hence the wait before the click.
            if (layer->Overlay()) {
                local.RunFor(bs::ads::Settings(local).interstitialSeconds + 0.1, kDt);
                layer->CloseButton()->Click();
            }
            local.RunFor(0.05, kDt);
        }
        EXPECT_EQ(shown, c.shownAt) << c.fill;
    }
}

TEST_F(AdsTest, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
    Start();
    ads->ShowInterstitial();
    ASSERT_TRUE(Up());
    EXPECT_TRUE(Logged("Showing Ads"));
    EXPECT_FALSE(service->CloseButton()->interactable);
    ads->ShowInterstitial();  // one at a time
    EXPECT_EQ(service->ShownCount(AdFormat::Interstitial), 1);
    ctx.RunFor(bs::ads::Settings(ctx).interstitialSeconds + 0.1, kDt);
    ASSERT_TRUE(Up()) << "it waits for the player";
    EXPECT_TRUE(service->CloseButton()->interactable);
    service->CloseButton()->Click();
    // The overlay is gone after this frame; the next load gets one more before it is checked.
    ctx.Frame(kDt);
    EXPECT_FALSE(Up());
    ctx.Frame(kDt);
    EXPECT_TRUE(service->IsLoaded(AdFormat::Interstitial)) << "the next one loads by itself";
}

TEST_F(AdsTest, ABadApplicationKeyTurnsAdvertisingOffWithOneLogLine) {
    const std::string good = bs::ads::AdsSettings::kDefaultApplicationKey;
    // The good key with one character missing, with one too many, and at the right length with a
    // letter the check refuses; the last one has no characters.
    for (const std::string& key : {good.substr(1), good + "0", "g" + good.substr(1), std::string()}) {
        EXPECT_FALSE(bs::ads::IsValidApplicationKey(key)) << key;
    }
    std::string upper = good;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(bs::ads::IsValidApplicationKey(upper));

    Start("always", good.substr(0, 47) + "z");
    int lines = 0;
    for (const std::string& l : logLines) lines += l.find("advertising is off") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // Looks for the part of the key before its bad ending, so a key logged in shortened form would
    // be found too.
    EXPECT_FALSE(Logged(good.substr(0, 47))) << "the key stays out of the log";
    ads->ShowInterstitial();
    ads->Reward1Coin();
    ads->ShowBanner();
    ctx.RunFor(1.0, kDt);
    EXPECT_FALSE(Up());
    EXPECT_EQ(service->Banner(), nullptr);
    EXPECT_FALSE(ads->IsRewardedLoaded());
}

TEST_F(AdsTest, OneManagerServesTheWholeRunAndTheBannerComesAndGoes) {
    Start();
    EXPECT_TRUE(ads->object().SurvivesLoads());
    // The second manager has to give way: one is left, and it is the first, so pointers taken
    // earlier stay valid.
    ctx.Instantiate("AdsManager");  // a later scene's copy
    ctx.RunFor(0.1, kDt);
    EXPECT_EQ(ctx.FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_EQ(AdsManager::GetAdsManager(ctx), ads);

    ads->ShowBanner();
    ASSERT_NE(service->Banner(), nullptr);
    ads->HideBanner();
    ctx.Frame(kDt);
    EXPECT_EQ(service->Banner(), nullptr);
}

// The client program's key setting, from the flag or the variable: set to nothing, it turns
// advertising off; unset, the documented default key shows advertisements.
TEST(AdsKeySetting, AnEmptyFlagOrVariableTurnsAdvertisingOffAndNoneKeepsTheDefault) {
    struct Case {
        const char* name;
        std::string prefix, flag;
        bool off;
    };
    // The -u option removes a variable inherited from the surrounding shell, which would otherwise
    // decide the outcome. The two quotes reach the shell that popen starts, which turns them into
    // an empty argument; without them the flag would have no value at all.
    const Case cases[] = {
        {"no setting", "env -u BRICKSTORM_ADS_KEY ", "", false},
        {"an empty flag", "env -u BRICKSTORM_ADS_KEY ", "--ads-key ''", true},
        {"an empty variable", "env BRICKSTORM_ADS_KEY= ", "", true},
        {"a good flag over an empty variable", "env BRICKSTORM_ADS_KEY= ",
         std::string("--ads-key ") + bs::ads::AdsSettings::kDefaultApplicationKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log may be written to either stream, and popen reads standard output alone, so
        // standard error is joined to it.
        const std::string command = c.prefix + BRICKSTORM_BIN_DIR +
                                    "/brickstorm --scene MainMenu --headless --seconds 0.5 --log-level info " +
                                    c.flag + " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string log;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, out)) log.append(buffer, n);
        // The pipe was read to its end first, so the child cannot hang on a full pipe while it is
        // being waited for. Zero means that it exited by itself with code 0; death by a signal
        // gives another value.
        EXPECT_EQ(pclose(out), 0) << log;
        const size_t off = log.find("advertising is off");
        EXPECT_EQ(off != std::string::npos, c.off) << log;
        if (c.off) {
            // Searching on from one character past the first match finds a second message if there
            // is one.
            EXPECT_EQ(log.find("advertising is off", off + 1), std::string::npos) << "one line";
        }
    }
}

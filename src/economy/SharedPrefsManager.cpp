#include "economy/SharedPrefsManager.h"

#include <algorithm>

#include "core/Dialog.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/NicknameAsker.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Utf8.h"
#include "protocol/Names.h"

namespace {

constexpr const char* kDefaultBlock = "prop_box1";

bool IsWhiteSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The nickname dialog belongs to the main menu, which builds on the profile.
void ReopenNicknameDialog(bs::Context& ctx) {
    if (auto* menu = ctx.FindObjectOfType<NicknameAsker>()) return menu->AskNickname();
    ctx.log().Debug("profile: no main menu with SetNick in the scene; the nickname dialog stays closed");
}

void RefuseNickname(bs::Context& ctx, const std::string& message) {
    // The callback keeps a reference to ctx, so the context must outlive the alert.
    Dialog::ShowAlert(ctx, "Hey", message, [&ctx](Dialog&) { ReopenNicknameDialog(ctx); });
}

void Publish(bs::Context& ctx, const std::string& nickname) {
    if (auto* network = bs::net::Network::Of(ctx)) {
        network->SetNickname(nickname);
    } else {
        ctx.log().Debug("profile: no room service, the nickname is not published");
    }
}

// Until a nickname is stored the player goes by one drawn name for the whole run, so the menu
// shows the name the other players see instead of a new one at every refresh.
struct DrawnNickname {
    std::string name;
};

}  // namespace

std::string SharedPrefsManager::Nickname(bs::Context& ctx) {
    // Asks for the key rather than for an empty value, so the drawn name is used only while
    // nothing has been stored.
    if (!LocalProfile::HasKey(ctx, PROPERTY_NICKNAME)) {
        std::string& drawn = ctx.Global<DrawnNickname>().name;
        if (drawn.empty()) drawn = RandomNickname(ctx);
        return drawn;
    }
    return LocalProfile::GetString(ctx, PROPERTY_NICKNAME);
}

void SharedPrefsManager::Nickname(bs::Context& ctx, const std::string& value) {
    // This check comes first so that a short or blank name gets the message about the minimum
    // length instead of the protocol's reason.
    if (!IsValidNickname(value)) {
        RefuseNickname(ctx, "please use a valid name. Min: 4 characters.");
        return;
    }
    // What the room service would refuse (too long, control characters, broken text) is refused
    // here with its reason, before anything is stored or sent.
    if (auto why = bs::proto::NameRefusal(bs::proto::NameKind::Nickname, value)) {
        RefuseNickname(ctx, *why);
        return;
    }
    LocalProfile::SetString(ctx, PROPERTY_NICKNAME, value);
    // Publishes what the store now returns, with the new value as the fallback, so the room
    // service and later reads agree on the name.
    Publish(ctx, LocalProfile::GetString(ctx, PROPERTY_NICKNAME, value));
}

bool SharedPrefsManager::IsValidNickname(const std::string& nickname) {
    // Counts code points, not bytes: "Zoë" takes 4 bytes but is 3 characters and is refused, while
    // "Zoë1" passes. An empty name counts as all white, because all_of is true for an empty range;
    // four spaces are refused the same way.
    const std::vector<char32_t> chars = bs::DecodeUtf8(nickname);
    const bool allWhite = std::all_of(chars.begin(), chars.end(), IsWhiteSpace);
    return !allWhite && chars.size() > 3;
}

std::string SharedPrefsManager::RandomNickname(bs::Context& ctx) {
    // Both bounds have five digits, so the name has the same length whatever is drawn.
    return "Player" + std::to_string(ctx.random().Range(10000, 99999));
}

bool SharedPrefsManager::HasNickname(bs::Context& ctx) {
    // Looks at the store only, so a name drawn for this run does not count as having a nickname.
    return !LocalProfile::GetString(ctx, PROPERTY_NICKNAME, "").empty();
}

void SharedPrefsManager::Init(bs::Context& ctx) {
    std::string nickname = Nickname(ctx);
    // A name stored by an older game may hold what the room service now refuses (it would turn
    // every connection away): the player goes by the name without those characters, or by a
    // drawn one, until another is chosen; the stored name is kept as it is.
    if (auto why = bs::proto::NameRefusal(bs::proto::NameKind::Nickname, nickname)) {
        std::string usable = bs::proto::WithoutUnseenCharacters(nickname);
        if (bs::proto::NameRefusal(bs::proto::NameKind::Nickname, usable) || !IsValidNickname(usable)) {
            std::string& drawn = ctx.Global<DrawnNickname>().name;
            if (drawn.empty()) drawn = RandomNickname(ctx);
            usable = drawn;
        }
        ctx.log().Warn("profile: the stored nickname cannot be used: " + *why + " Playing as \"" + usable +
                       "\" until another is chosen");
        nickname = usable;
    }
    Publish(ctx, nickname);
    const auto* network = bs::net::Network::Of(ctx);
    ctx.log().Info("NICKNAME: " + (network ? network->Nickname().value_or("") : nickname));
    N_LocalPlayer::Unlock(ctx, kDefaultBlock);
}

int SharedPrefsManager::Deaths(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, PROPERTY_DEATHS, 0);
}
void SharedPrefsManager::Deaths(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, PROPERTY_DEATHS, value);
}
int SharedPrefsManager::Survived(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, PROPERTY_SURVIVED, 0);
}
void SharedPrefsManager::Survived(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, PROPERTY_SURVIVED, value);
}
int SharedPrefsManager::MaxProps(bs::Context& ctx) {
    return LocalProfile::GetInt(ctx, PROPERTY_MAXIMUM_PROPS, 20);
}
void SharedPrefsManager::MaxProps(bs::Context& ctx, int value) {
    LocalProfile::SetInt(ctx, PROPERTY_MAXIMUM_PROPS, value);
}
int SharedPrefsManager::Currency(bs::Context& ctx) {
    return N_LocalPlayer::GetLocalCurrency(ctx);
}
void SharedPrefsManager::Currency(bs::Context& ctx, int value) {
    N_LocalPlayer::SetLocalCurrency(ctx, value);
}

void SharedPrefsManager::SetInt(bs::Context& ctx, const std::string& name, int value) {
    LocalProfile::SetInt(ctx, name, value);
}

int SharedPrefsManager::GetInt(bs::Context& ctx, const std::string& name) {
    return LocalProfile::GetInt(ctx, name, 0);
}

void SharedPrefsManager::IncreaseInt(bs::Context& ctx, const std::string& name, int amount) {
    LocalProfile::AddInt(ctx, name, amount);
}

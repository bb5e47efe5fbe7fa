/*
 * Runs any number of game clients and one room server in fixed steps of kDt. Client builds a
 * player and hooks up its recorders, and Start also loads a scene. The waits and the input helpers
 * all go through Step, so a tap on one player also moves every other player and the server
 * forward.
 */
#include "MenuFixture.h"

#include <cstdlib>

#include "core/Dialog.h"
#include "core/MultiTag.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/client/ClientSystems.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

MenuTest::MenuTest() {
    // mkdtemp writes the chosen name over the six X's, so pattern has to be a writable string; if
    // it fails, folder stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-menu-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

MenuTest::~MenuTest() {
    // Clients are destroyed before the folder that holds their profiles is removed. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    players.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

MenuTest::Player& MenuTest::Client(const std::string& nickname, bool withProfile) {
    auto p = std::make_unique<Player>();
    auto transport = server.NewTransport();
    // The setup takes ownership of the transport below, so the plain pointer is taken first.
    p->transport = transport.get();
    bs::ClientSetup setup;
    // The count is read before this player is added: the first is player1 with seed 3, the second
    // player2 with seed 4.
    setup.name = "player" + std::to_string(players.size() + 1);
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = players.size() + 3;
    setup.transport = std::move(transport);
    p->ctx = bs::MakeClient(std::move(setup));
    // The callbacks keep this address. It stays valid when players grows, because the vector moves
    // the owning pointers and not the Player objects.
    Player* raw = p.get();
    p->ctx->log().AddListener([raw](bs::LogLevel, const std::string& line) { raw->log.push_back(line); });
    p->ctx->OnSceneLoaded([raw](const std::string& scene) { raw->scenes.push_back(scene); });
    if (withProfile) LocalProfile::Start(*p->ctx, folder / p->ctx->Name());
    if (withProfile && !nickname.empty()) SharedPrefsManager::Nickname(*p->ctx, nickname);
    players.push_back(std::move(p));
    return *raw;
}

MenuTest::Player& MenuTest::Start(const std::string& nickname, const std::string& scene) {
    Player& p = Client(nickname);
    EXPECT_TRUE(p.ctx->LoadSceneNow(scene));
    return p;
}

void MenuTest::Step() {
    server.Step();
    for (auto& p : players) p->ctx->Frame(kDt);
    server.Step();
    server.Advance(kDt);
}

void MenuTest::Run(double seconds) {
    // Adding 0.5 rounds to the nearest step. As a float, kDt is slightly more than 1/30, so 1.0 /
    // kDt falls just under 30 and would be cut to 29 steps.
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) Step();
}

bool MenuTest::RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
        // Tested before each step, so a condition that already holds costs no time; the test after
        // the loop covers the last step.
        if (done()) return true;
        Step();
    }
    return done();
}

void MenuTest::Tap(Player& p, const std::string& path) {
    bs::GameObject* o = p.ctx->Find(path);
    ASSERT_NE(o, nullptr) << "nothing to tap at " << path;
    auto* rect = o->GetComponent<bs::UIRect>();
    ASSERT_NE(rect, nullptr) << path << " is not an interface element";
    const glm::vec2 at = rect->ScreenCenter();
    // Press and release fall in separate steps, so each is seen by a frame of its own.
    p.ctx->input().TouchDown(0, at);
    Step();
    p.ctx->input().TouchUp(0, at);
    Step();
}

void MenuTest::Type(Player& p, const std::string& fieldPath, const std::string& text) {
    Tap(p, fieldPath);
    p.ctx->input().AddTypedText(text);
    Step();
}

void MenuTest::PressBack(Player& p) {
    p.ctx->input().SetKey("Escape", true);
    Step();
    p.ctx->input().SetKey("Escape", false);
    Step();
}

std::string MenuTest::DialogTitle(Player& p) {
    auto* d = p.ctx->FindObjectOfType<Dialog>();
    return d && !d->Closed() ? d->title : "";
}

std::string MenuTest::DialogMessage(Player& p) {
    auto* d = p.ctx->FindObjectOfType<Dialog>();
    return d && !d->Closed() ? d->message : "";
}

void MenuTest::ConfirmDialog(Player& p, const std::string& typed) {
    auto* d = p.ctx->FindObjectOfType<Dialog>();
    ASSERT_NE(d, nullptr) << "no dialog is open";
    const std::string path = "Canvas/" + d->object().Name();
    // The typed text is used only when the dialog has an input field; otherwise it is ignored.
    if (d->object().Find("InputField")) Type(p, path + "/InputField", typed);
    Tap(p, path + "/Buttons/OkButton");
}

bool MenuTest::Logged(const Player& p, const std::string& part) {
    for (const auto& l : p.log)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::vector<std::string> MenuTest::RoomRows(Player& p) {
    std::vector<std::string> rows;
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(*p.ctx, "ServerButton")) {
        std::string row;
        for (int i = 0; i < 3; ++i) {
            bs::Transform* t = tag->object().transform().Child(i);
            auto* text = t ? t->Object().GetComponent<bs::Text>() : nullptr;
            // A missing child or text becomes "?", so a row lacking its third text reads "name |
            // mode | ?".
            row += (i ? " | " : "") + (text ? text->text : std::string("?"));
        }
        rows.push_back(row);
    }
    return rows;
}

bool MenuTest::Active(Player& p, const std::string& path) {
    return p.ctx->Find(path) != nullptr;
}

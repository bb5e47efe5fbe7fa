/*
 * Gives match tests their clients and their eyes: it turns one client's log and scene into plain
 * values that a test can compare. A view listens to the log from the moment it is attached and
 * collects dialogs, banners and warnings, while clock, stage and open dialogs are read from the
 * scene on demand. An offline client owns its context and profile and attaches itself to that
 * context. Record drives any such views through a step function and notes each change of the clock
 * text. Attach a view before the frames of interest run, because earlier log lines are not
 * collected.
 */
#include "MatchFixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ContractDisaster.h"
#include "core/Dialog.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "economy/LocalProfile.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

// Lets a failed comparison print an alert readably, such as {Info / Host left}.
std::ostream& operator<<(std::ostream& os, const Alert& a) {
    return os << "{" << a.title << " / " << a.message << "}";
}

// Adds the HUD and the match only where they are absent, so a scene that already has them does not
// get a second set.
void CompleteMatchScene(bs::Context& ctx) {
    if (!ctx.Find("Canvas")) ctx.Instantiate("GameplayHUD");
    if (!DisasterManager::GetDisasterManager(ctx)) ctx.Instantiate("GameplayMatch");
    // The scenarios time the cycle itself, so the scene's real disasters give
    // way to the test disaster, which follows the same contract.
    for (const char* name : DisasterManager::disasters)
        while (bs::Component* real = ctx.FindByClassName(name)) ctx.Destroy(real);
    AddContractDisasters(ctx);
}

// ---------------------------------------------------------------- MatchView

MatchView::MatchView(bs::Context& ctx) {
    Attach(ctx);
}

void MatchView::Attach(bs::Context& ctx) {
    ctx_ = &ctx;
    // The listener holds this, so the view has to stay at its address and outlive the client's
    // logging.
    ctx.log().AddListener([this](bs::LogLevel level, const std::string& line) {
        if (level >= bs::LogLevel::Warn) warnings.push_back(line);
        if (line.rfind("banner: ", 0) == 0) bannersShown.push_back(line.substr(8));
        if (line.rfind("dialog: ", 0) != 0) return;
        // Both prefixes are 8 characters long. In "dialog: Info / Host left" the separator is
        // found at 12, so the title is the 4 characters from 8 and the message starts at 15. A
        // dialog line without a separator is not recorded.
        const size_t split = line.find(" / ", 8);
        if (split != std::string::npos)
            dialogsShown.push_back({line.substr(8, split - 8), line.substr(split + 3)});
    });
}

DisasterManager& MatchView::Manager() {
    DisasterManager* m = DisasterManager::GetDisasterManager(*ctx_);
    if (!m) throw std::runtime_error("no DisasterManager on " + ctx_->Name());
    return *m;
}

namespace {
// A missing object or one without a text component reads as "", so callers cannot tell a missing
// clock from an empty one.
std::string TextOf(bs::GameObject* o) {
    auto* t = o ? o->GetComponent<bs::Text>() : nullptr;
    return t ? t->text : "";
}
}  // namespace

std::string MatchView::TimeText() {
    return TextOf(ctx_->Find("Canvas/TimeText"));
}
std::string MatchView::StageText() {
    return TextOf(MultiTag::FindFirst(*ctx_, "Stage"));
}

std::vector<Alert> MatchView::OpenDialogs() {
    std::vector<Alert> out;
    for (Dialog* d : ctx_->FindObjectsOfType<Dialog>())
        if (!d->Closed()) out.push_back({d->title, d->message});
    return out;
}

bool MatchView::ConfirmDialog() {
    for (Dialog* d : ctx_->FindObjectsOfType<Dialog>()) {
        if (d->Closed()) continue;
        // The okay button is looked for as the first child of the dialog's last row. If the layout
        // differs, the result is false and nothing is pressed.
        bs::Transform* row = d->object().transform().Child(d->object().transform().ChildCount() - 1);
        auto* okay = row && row->Child(0) ? row->Child(0)->Object().GetComponent<bs::Button>() : nullptr;
        if (!okay) return false;
        okay->Click();
        return true;
    }
    return false;
}

bool MatchView::Shown(const char* path) {
    for (bs::GameObject* root : ctx_->Roots()) {
        // Roots on their way out are skipped, so an old Canvas cannot answer for the new one. For
        // "Canvas/WaitingPlayers/Dialog" the root must be named Canvas and the rest is searched
        // below it; a path without a slash means the root itself.
        if (root->IsDestroying()) continue;
        const std::string p(path);
        const size_t slash = p.find('/');
        if (root->Name() != p.substr(0, slash)) continue;
        bs::GameObject* o = slash == std::string::npos ? root : root->Find(p.substr(slash + 1));
        if (o) return o->ActiveInHierarchy();
    }
    return false;
}

// ---------------------------------------------------------------- MatchClient

MatchClient::MatchClient(const std::string& name, uint64_t seed) {
    bs::ClientSetup setup;
    setup.name = name;
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = seed;
    owned_ = bs::MakeClient(std::move(setup));
    // The context has to exist before it can be attached, which is why the base starts out without
    // one.
    Attach(*owned_);
}

MatchClient::~MatchClient() {
    // The profile is closed while its context is alive. The context then goes before the base
    // view, whose lists its log listener fills, and the folder goes last.
    LocalProfile::Close(*owned_);
    owned_.reset();
    if (!profileDir_.empty()) std::filesystem::remove_all(profileDir_);
}

void MatchClient::OpenProfile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-match-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for a profile");
    // The folder is stored before Open is tried, so the destructor removes it even if a caller
    // catches the exception.
    profileDir_ = pattern;
    if (!LocalProfile::Open(*owned_, profileDir_)) throw std::runtime_error("the test profile did not open");
}

void MatchClient::OpenOffline(const std::string& nickname, int gameMode) {
    net().SetNickname(nickname);
    bs::net::RoomOptions options;
    options.properties.Set(GameResources::Keys::KEY_GAME_MODE, gameMode);
    net().CreateRoom("solo", options);
    // One frame runs before the scene is completed, since that step looks at what is already
    // there. The second frame runs the added parts once before the test goes on.
    ctx().Frame(kDt);
    CompleteMatchScene(ctx());
    ctx().Frame(kDt);
}

// ---------------------------------------------------------------- recording

std::vector<Recorded> Record(const std::vector<MatchView*>& watched, double seconds,
                             const std::function<void()>& step, const std::function<bool()>& until) {
    std::vector<Recorded> r(watched.size());
    std::vector<std::string> last;
    // The text showing at the start is the baseline, so it is not recorded, only what replaces it.
    for (MatchView* v : watched) last.push_back(v->TimeText());
    bs::Context& clock = watched.front()->ctx();
    const double end = clock.time().Now() + seconds;
    // Only step moves the clock, so it must advance the first watched client or the loop does not
    // end. The small margin keeps rounding in the summed frame times from adding an extra step.
    while (clock.time().Now() < end - 1e-9) {
        step();
        for (size_t i = 0; i < watched.size(); ++i) {
            if (std::string t = watched[i]->TimeText(); t != last[i]) {
                r[i].times.push_back(t);
                // Every client's changes are stamped with the first client's clock, so the times
                // can be compared across clients.
                r[i].timeStamps.push_back(clock.time().Now());
                last[i] = t;
            }
        }
        // Checked after the texts are read, so the change that came with the final step is still
        // in the result.
        if (until && until()) break;
    }
    return r;
}

Recorded RunAlone(MatchClient& client, double seconds, const std::function<bool()>& until) {
    return Record(
               {&client}, seconds, [&] { client.ctx().Frame(MatchView::kDt); }, until)
        .front();
}

// Load clients that are what the game uses: RoomClients over ENet, many on one socket, each
// streaming a walking player's compact record and following hand-overs to other loops.

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <unordered_map>

#include "LoadRun.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::bench {

namespace {

constexpr int kPlayersPerRoom = 4;
// Clients joining at once per load thread (a join held two connections for a moment). Each
// connects to the first loop, the one address a phone knows, and once connected joins its room
// by name: the lobby tells it where the room lives (or where a new one goes), and it connects
// there itself, as the game does, so a storm of joins takes no detour through the first loop.
constexpr size_t kJoiningAtOnce = 128;
constexpr size_t kMaxHostPeers = 4095;
constexpr std::chrono::milliseconds kRetryAfter{500};
// Send times by record sequence number: far more than the records in flight.
constexpr size_t kStampSlots = 64;

class RoomFleet : public Fleet {
public:
    RoomFleet(int firstRoom, int rooms)
        : firstRoom_(firstRoom),
          host_(std::min(kMaxHostPeers, static_cast<size_t>(rooms * kPlayersPerRoom) + 2 * kJoiningAtOnce)) {
        members_.resize(static_cast<size_t>(rooms * kPlayersPerRoom));
        for (size_t i = 0; i < members_.size(); ++i) members_[i].room = static_cast<int>(i) / kPlayersPerRoom;
    }

    void Start(uint16_t port) override {
        port_ = port;
        StartMore();
    }

    // Ready once everyone has heard of the other three's objects: the room's reliable traffic
    // has settled, so no stream record is dropped for an object whose creation is late.
    bool Ready() const override {
        if (started_ < members_.size()) return false;
        return std::all_of(members_.begin(), members_.end(), [](const Member& m) {
            return m.viewId != 0 && m.othersCreated >= kPlayersPerRoom - 1;
        });
    }

    size_t Clients() const override { return members_.size(); }

    size_t HandedOver() const override {
        return static_cast<size_t>(std::count_if(members_.begin(), members_.end(), [](const Member& m) {
            return m.client && m.client->HandOvers() > 0;
        }));
    }

    size_t Joined() const override {
        return static_cast<size_t>(
            std::count_if(members_.begin(), members_.end(), [](const Member& m) { return m.viewId != 0; }));
    }

    void SendState(size_t i, int32_t stamp) override {
        Member& m = members_[i];
        m.sentAt[static_cast<size_t>(m.records) % kStampSlots] = stamp;
        m.client->SendState(m.viewId, {proto::Value(WalkingRecord(m.writer, m.records++))});
    }

    void SendCall(size_t i, int32_t stamp) override {
        Member& m = members_[i];
        m.client->SendRemoteCall(m.viewId, "Ping", proto::Target::Others, {proto::Value(stamp)});
    }

    void FlushNow(size_t i) override {
        members_[i].client->Flush();
        host_.Flush();
    }

    void Pump(const std::function<void(int32_t, bool)>& received, int waitMs) override {
        // What arrived is handed out to the clients in this same pass, as the raw fleet does.
        host_.Service(static_cast<uint32_t>(waitMs));
        for (Member& m : members_) {
            if (!m.client) continue;
            m.client->Service();
            // A connection or join turned away in the storm is tried again a moment later, as
            // the game does.
            const auto now = std::chrono::steady_clock::now();
            if (m.retryAt && now >= *m.retryAt) {
                m.retryAt.reset();
                if (!m.client->IsConnected() && !m.client->IsConnecting()) m.client->Connect("bench", "player");
                m.joinAsked = false;
            }
            if (!m.joinAsked && m.client->IsConnected()) {
                m.client->JoinOrCreateRoom("room" + std::to_string(firstRoom_ + m.room), Options());
                m.joinAsked = true;
            }
            while (auto ev = m.client->NextEvent()) {
                if (std::holds_alternative<bs::proto::Closed>(*ev) ||
                    std::holds_alternative<bs::proto::RequestFailed>(*ev)) {
                    if (m.viewId == 0) m.retryAt = now + kRetryAfter;
                } else if (auto* s = std::get_if<bs::proto::StateStreamEvent>(&*ev)) {
                    OnRecord(m, *s, received);
                } else if (std::holds_alternative<bs::proto::ObjectCreated>(*ev)) {
                    ++m.othersCreated;
                } else if (auto* c = std::get_if<bs::proto::RemoteCallEvent>(&*ev)) {
                    if (!c->args.empty() && c->args[0].Get<int32_t>())
                        received(*c->args[0].Get<int32_t>(), false);
                }
            }
            if (m.viewId == 0 && m.client->InRoom()) {
                // A character body, as a game client makes its own (a member may create it).
                m.viewId = m.client->Instantiate("SP2_Character_Reporter_Black", {}, {0, 0, 0, 1}, 0, {});
                byView_[Key(m.room, m.viewId)] = static_cast<size_t>(&m - members_.data());
                --joining_;
            }
        }
        StartMore();
        host_.Flush();
    }

    proto::TrafficCounters Traffic() const override { return host_.Traffic(); }

private:
    struct Member {
        std::unique_ptr<net::RoomClient> client;
        int room = 0;
        int viewId = 0;
        bool joinAsked = false;
        std::optional<std::chrono::steady_clock::time_point> retryAt;
        int othersCreated = 0;
        int records = 0;
        proto::PlayerRecordWriter writer;
        std::array<int32_t, kStampSlots> sentAt{};
    };

    static int64_t Key(int room, int viewId) { return static_cast<int64_t>(room) << 32 | viewId; }

    static proto::RoomOptions Options() {
        proto::RoomOptions options;
        options.maxPlayers = kPlayersPerRoom;
        return options;
    }

    void StartMore() {
        for (; started_ < members_.size() && joining_ < kJoiningAtOnce; ++started_, ++joining_) {
            Member& m = members_[started_];
            m.client = std::make_unique<net::RoomClient>(host_.NewTransport("127.0.0.1", port_));
            m.client->Connect("bench", "player");
        }
    }

    // The send time of a record, by its sender and its sequence number (bytes 1-2).
    void OnRecord(const Member& m, const bs::proto::StateStreamEvent& s,
                  const std::function<void(int32_t, bool)>& received) {
        const proto::Bytes* record = s.values.empty() ? nullptr : s.values[0].Get<proto::Bytes>();
        auto sender = byView_.find(Key(m.room, s.viewId));
        if (!record || record->size() < 3 || sender == byView_.end()) return;
        const size_t sequence = (*record)[1] | size_t{(*record)[2]} << 8;
        received(members_[sender->second].sentAt[sequence % kStampSlots], true);
    }

    int firstRoom_;
    uint16_t port_ = 0;
    net::EnetClientHost host_;
    std::vector<Member> members_;
    std::unordered_map<int64_t, size_t> byView_;
    size_t started_ = 0;
    size_t joining_ = 0;
};

}  // namespace

std::unique_ptr<Fleet> MakeRoomFleet(int firstRoom, int rooms) {
    return std::make_unique<RoomFleet>(firstRoom, rooms);
}

}  // namespace bs::bench

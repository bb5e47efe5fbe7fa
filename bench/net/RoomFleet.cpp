// Load clients that are what the game uses: RoomClients over ENet, many on one socket.

#include "LoadRun.h"

#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::bench {

namespace {

constexpr int kPlayersPerRoom = 4;

class RoomFleet : public Fleet {
public:
    RoomFleet(int firstRoom, int rooms)
        : firstRoom_(firstRoom), rooms_(rooms), host_(static_cast<size_t>(rooms * kPlayersPerRoom)) {}

    void Start(uint16_t port) override {
        proto::RoomOptions options;
        options.maxPlayers = kPlayersPerRoom;
        for (int r = firstRoom_; r < firstRoom_ + rooms_; ++r) {
            for (int k = 0; k < kPlayersPerRoom; ++k) {
                Member m;
                m.client = std::make_unique<net::RoomClient>(host_.NewTransport("127.0.0.1", port));
                m.client->Connect("bench", "player");
                m.client->JoinOrCreateRoom("room" + std::to_string(r), options);
                members_.push_back(std::move(m));
            }
        }
    }

    // Ready once everyone has heard of the other three's objects: the room's reliable traffic
    // has settled, so no stream record is dropped for an object whose creation is late.
    bool Ready() const override {
        for (const Member& m : members_) {
            if (m.viewId == 0 || m.othersCreated < kPlayersPerRoom - 1) return false;
        }
        return true;
    }

    size_t Clients() const override { return members_.size(); }

    void SendState(size_t i, int32_t stamp) override {
        // The player's own record: position, rotation, look, animation, death, speed.
        Member& m = members_[i];
        m.client->SendState(m.viewId,
                            {proto::Value(std::vector<float>{12.5f, 1.0f, -40.25f}),
                             proto::Value(std::vector<float>{0, 0.38f, 0, 0.92f}), proto::Value(-0.1f),
                             proto::Value(stamp), proto::Value(false), proto::Value(3.5f)});
    }

    void SendCall(size_t i, int32_t stamp) override {
        Member& m = members_[i];
        m.client->SendRemoteCall(m.viewId, "Ping", proto::Target::Others, {proto::Value(stamp)});
    }

    void Pump(const std::function<void(int32_t, bool)>& received) override {
        for (Member& m : members_) {
            m.client->Service();
            while (auto ev = m.client->NextEvent()) {
                if (auto* s = std::get_if<net::event::StateReceived>(&*ev)) {
                    if (s->values.size() > 3 && s->values[3].Get<int32_t>())
                        received(*s->values[3].Get<int32_t>(), true);
                } else if (std::holds_alternative<net::event::ObjectCreated>(*ev)) {
                    ++m.othersCreated;
                } else if (auto* c = std::get_if<net::event::RemoteCallReceived>(&*ev)) {
                    if (!c->args.empty() && c->args[0].Get<int32_t>())
                        received(*c->args[0].Get<int32_t>(), false);
                }
            }
            if (m.viewId == 0 && m.client->InRoom())
                m.viewId = m.client->Instantiate("Player", {}, {0, 0, 0, 1}, 0, {});
        }
        host_.Service(1);
    }

    proto::TrafficCounters Traffic() const override { return host_.Traffic(); }

private:
    struct Member {
        std::unique_ptr<net::RoomClient> client;
        int viewId = 0;
        int othersCreated = 0;
    };
    int firstRoom_;
    int rooms_;
    net::EnetClientHost host_;
    std::vector<Member> members_;
};

}  // namespace

std::unique_ptr<Fleet> MakeRoomFleet(int firstRoom, int rooms) {
    return std::make_unique<RoomFleet>(firstRoom, rooms);
}

}  // namespace bs::bench

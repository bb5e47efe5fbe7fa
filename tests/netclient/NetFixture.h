#pragma once
// A loopback server and any number of RoomClients, stepped together until the traffic settles.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/LoopbackTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::net::testing {

// The events of one kind among those a client collected, in order.
template <class E>
std::vector<E> EventsOfKind(const std::vector<RoomEvent>& events) {
    std::vector<E> out;
    for (const RoomEvent& ev : events) {
        if (const E* e = std::get_if<E>(&ev)) out.push_back(*e);
    }
    return out;
}

class NetFixture : public ::testing::Test {
protected:
    LoopbackServer server{server::ServerConfig{},
                          [this](proto::LogLevel, const std::string& line) { serverLog.push_back(line); }};
    std::vector<std::string> serverLog;

    struct Entry {
        std::unique_ptr<RoomClient> client;
        // Owned by the client; kept so that a test can have the server drop this connection.
        LoopbackTransport* transport = nullptr;
        std::vector<RoomEvent> events;
    };
    // Entries are held by pointer so that references handed out by Connect and Of stay valid as
    // the vector grows. Being declared after the server, they are destroyed before it.
    std::vector<std::unique_ptr<Entry>> entries;

    RoomClient& Connect(std::optional<std::string> nickname = "player", const std::string& version = "1.0") {
        auto e = std::make_unique<Entry>();
        auto transport = server.NewTransport();
        e->transport = transport.get();
        e->client = std::make_unique<RoomClient>(std::move(transport));
        e->client->Connect(version, std::move(nickname));
        entries.push_back(std::move(e));
        Settle();
        return *entries.back()->client;
    }

    // A client already in the room `name` (created when missing).
    RoomClient& InRoom(const std::string& name, std::optional<std::string> nickname = "player",
                       proto::RoomOptions options = {}) {
        RoomClient& c = Connect(std::move(nickname));
        c.JoinOrCreateRoom(name, options);
        Settle();
        EXPECT_TRUE(c.InRoom());
        return c;
    }

    // Finds the entry by the client's address, so it works only for clients made by Connect or
    // InRoom.
    Entry& Of(const RoomClient& c) {
        for (auto& e : entries) {
            if (e->client.get() == &c) return *e;
        }
        throw std::logic_error("unknown client");
    }

    // Services everyone and the server until nothing moves; events are collected per client.
    void Settle() {
        // The first pass sends what clients have queued, the step lets the server handle it, and
        // the second pass takes in the answers. The limit turns endless chatter into a failure
        // instead of a hang.
        for (int round = 0; round < 50; ++round) {
            for (auto& e : entries) e->client->Service();
            size_t moved = server.Step();
            for (auto& e : entries) {
                e->client->Service();
                while (auto ev = e->client->NextEvent()) e->events.push_back(std::move(*ev));
            }
            // Checked after the events are collected, so the last deliveries are not left behind.
            if (moved == 0) return;
        }
        ADD_FAILURE() << "traffic did not settle";
    }

    std::vector<RoomEvent>& Events(const RoomClient& c) { return Of(c).events; }
    void ClearEvents() {
        for (auto& e : entries) e->events.clear();
    }

    template <class E>
    std::vector<E> EventsOf(const RoomClient& c) {
        return EventsOfKind<E>(Events(c));
    }

    // Method names of the calls c received, in order.
    std::vector<std::string> Calls(const RoomClient& c) {
        std::vector<std::string> out;
        for (const auto& call : EventsOf<proto::RemoteCallEvent>(c)) out.push_back(call.method);
        return out;
    }
};

}  // namespace bs::net::testing

#pragma once
// Connection requests that never finish their handshake, from many addresses of 127/8: ENet
// hosts that drop whatever comes back, so the server's answer is never acknowledged, as with
// requests from forged addresses. A thread of its own sends a new wave every `period` seconds.

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace bs::net::testing {

class HandshakeFlood {
public:
    // From 127.0.0.2 on, `addresses` of them, `perAddress` requests to each port per wave.
    HandshakeFlood(std::vector<uint16_t> ports, int addresses, int perAddress, double period)
        : ports_(std::move(ports)) {
        enet_initialize();
        for (int a = 0; a < addresses; ++a) {
            ENetAddress from{};
            enet_address_set_host_ip(&from, ("127.0.0." + std::to_string(2 + a % 250)).c_str());
            from.port = 0;
            const size_t slots = ports_.size() * static_cast<size_t>(perAddress);
            ENetHost* host = enet_host_create(&from, slots, 2, 0, 0);
            if (!host) continue;
            host->intercept = [](ENetHost*, ENetEvent*) { return 1; };  // never answers
            hosts_.push_back(host);
        }
        thread_ = std::thread([this, perAddress, period] {
            while (!stop_) {
                const auto next = std::chrono::steady_clock::now() + std::chrono::duration<double>(period);
                Wave(perAddress);
                while (!stop_ && std::chrono::steady_clock::now() < next) {
                    for (ENetHost* h : hosts_) enet_host_flush(h);  // resends, as a real sender does
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
    }
    ~HandshakeFlood() {
        stop_ = true;
        thread_.join();
        for (ENetHost* h : hosts_) enet_host_destroy(h);
    }
    HandshakeFlood(const HandshakeFlood&) = delete;
    HandshakeFlood& operator=(const HandshakeFlood&) = delete;

    uint64_t Sent() const { return sent_; }

private:
    void Wave(int perAddress) {
        for (ENetHost* h : hosts_) {
            for (size_t i = 0; i < h->peerCount; ++i) enet_peer_reset(&h->peers[i]);
            for (uint16_t port : ports_) {
                ENetAddress to{};
                enet_address_set_host_ip(&to, "127.0.0.1");
                to.port = port;
                for (int i = 0; i < perAddress; ++i) sent_ += enet_host_connect(h, &to, 2, 0) != nullptr;
            }
            enet_host_flush(h);
        }
    }

    std::vector<uint16_t> ports_;
    std::vector<ENetHost*> hosts_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
};

}  // namespace bs::net::testing

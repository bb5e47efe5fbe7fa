#pragma once
// A UDP relay between one client and the room server, as a phone's network would sit between
// them: it passes every datagram both ways and, when told, drops a share of them, holds each back
// for a while, or goes dark (drops everything) for some seconds. The client connects to Port()
// instead of the server's port. One thread, started and stopped with the relay.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

class FaultRelay {
public:
    using Clock = std::chrono::steady_clock;

    explicit FaultRelay(uint16_t serverPort, uint32_t seed = 1) : rng_(seed) {
        front_ = Bound();
        back_ = Bound();
        server_ = Loopback(serverPort);
        sockaddr_in self{};
        socklen_t length = sizeof self;
        getsockname(front_, reinterpret_cast<sockaddr*>(&self), &length);
        port_ = ntohs(self.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FaultRelay() {
        stop_ = true;
        thread_.join();
        close(front_);
        close(back_);
    }
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    uint16_t Port() const { return port_; }
    // Each datagram is lost with this chance, in either direction.
    void SetLoss(double share) {
        std::lock_guard lock(mutex_);
        loss_ = share;
    }
    // Each datagram arrives this much later.
    void SetDelay(std::chrono::milliseconds delay) {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }
    // Nothing gets through from now on for this long.
    void GoDark(std::chrono::milliseconds length) {
        std::lock_guard lock(mutex_);
        darkUntil_ = Clock::now() + length;
    }
    Clock::time_point DarkUntil() const {
        std::lock_guard lock(mutex_);
        return darkUntil_;
    }

private:
    struct Datagram {
        Clock::time_point due;
        uint64_t order = 0;
        bool toServer = false;
        std::vector<uint8_t> bytes;
        bool operator>(const Datagram& o) const { return due != o.due ? due > o.due : order > o.order; }
    };

    static int Bound() {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any = Loopback(0);
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
        return fd;
    }
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    // Takes one datagram in and decides its fate.
    void Take(int fd, bool toServer) {
        std::vector<uint8_t> bytes(65536);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return;
        bytes.resize(static_cast<size_t>(n));
        if (toServer) {
            client_ = from;
            knowClient_ = true;
        }
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (now < darkUntil_) return;
        if (std::uniform_real_distribution<double>(0, 1)(rng_) < loss_) return;
        queue_.push(Datagram{now + delay_, order_++, toServer, std::move(bytes)});
    }

    void SendDue() {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        while (!queue_.empty() && queue_.top().due <= now) {
            const Datagram& d = queue_.top();
            if (d.toServer) {
                sendto(back_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&server_),
                       sizeof server_);
            } else if (knowClient_) {
                sendto(front_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client_),
                       sizeof client_);
            }
            queue_.pop();
        }
    }

    void Run() {
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            poll(fds, 2, 1);
            if (fds[0].revents & POLLIN) Take(front_, true);
            if (fds[1].revents & POLLIN) Take(back_, false);
            SendDue();
        }
    }

    int front_ = -1;  // the client's side
    int back_ = -1;   // the server's side
    sockaddr_in server_{};
    sockaddr_in client_{};
    bool knowClient_ = false;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::mt19937 rng_;
    double loss_ = 0;
    std::chrono::milliseconds delay_{0};
    Clock::time_point darkUntil_{};
    uint64_t order_ = 0;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> queue_;
    std::thread thread_;
};

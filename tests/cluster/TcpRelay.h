/*
 * One background thread owns the sockets: it accepts clients, opens a matching connection to the
 * target port for each, and copies bytes both ways. The test's thread only flips atomic flags,
 * which the loop reads at the top of each pass, so a cut or restore takes effect shortly after the
 * call rather than during it. Cutting closes the listener as well as the pairs, and restoring
 * binds it again.
 */
#pragma once
// A TCP relay between a node and its Redis that the test can cut: while cut, every connection
// through it is closed and new ones are refused, until it is restored on the same port.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace bs::cluster::testing {

class TcpRelay {
public:
    explicit TcpRelay(uint16_t target) : target_(target) {
        Listen();
        // Started in the constructor body, after every member is initialised, because Run uses
        // pairs_, which is declared after thread_. Listen has already run, so Port() is valid once
        // construction ends.
        thread_ = std::thread([this] { Run(); });
    }
    ~TcpRelay() {
        stop_ = true;
        // The join must come before CloseAll, since the relay thread uses pairs_ and listen_ until
        // it exits.
        thread_.join();
        CloseAll();
        if (listen_ >= 0) close(listen_);
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    uint16_t Port() const { return port_; }
    void Cut() { cut_ = true; }
    void Restore() { cut_ = false; }

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    }

    void Listen() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        // Lets a restored relay bind its old port while closed connections still linger in
        // TIME_WAIT.
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr = Loopback(port_);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        // On the first call port_ is 0 and the kernel picks a free port; storing it makes later
        // calls bind that same one.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(listen_, 16);
    }

    void CloseAll() {
        for (auto [a, b] : pairs_) close(a), close(b);
        pairs_.clear();
    }

    void Run() {
        char buffer[65536];
        while (!stop_) {
            if (cut_ && listen_ >= 0) {
                CloseAll();
                close(listen_);
                listen_ = -1;
            } else if (!cut_ && listen_ < 0) {
                Listen();
            }
            // Slot 0 is the listener and pair i takes slots 1 + 2i and 2 + 2i, so pair 1 sits in
            // slots 3 and 4. While cut, listen_ is -1, which poll ignores.
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (auto [a, b] : pairs_) fds.push_back({a, POLLIN, 0}), fds.push_back({b, POLLIN, 0});
            // The 10 ms timeout bounds how long an idle relay takes to notice stop_ or cut_.
            if (poll(fds.data(), fds.size(), 10) <= 0) continue;
            if (listen_ >= 0 && (fds[0].revents & POLLIN)) {
                const int client = accept(listen_, nullptr, nullptr);
                if (client >= 0) {
                    const int server = socket(AF_INET, SOCK_STREAM, 0);
                    sockaddr_in addr = Loopback(target_);
                    if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                        pairs_.push_back({client, server});
                    } else {
                        close(client), close(server);
                    }
                }
            }
            std::vector<size_t> dead;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                const int ends[2] = {pairs_[i].first, pairs_[i].second};
                for (int side = 0; side < 2; ++side) {
                    if (!(fds[1 + 2 * i + static_cast<size_t>(side)].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t n = read(ends[side], buffer, sizeof buffer);
                    if (n <= 0 || write(ends[1 - side], buffer, static_cast<size_t>(n)) != n) {
                        dead.push_back(i);
                        // Leaves the pair after its first failure, so its index enters dead once
                        // and its sockets are not closed twice.
                        break;
                    }
                }
            }
            // Indexes in dead ascend, so erasing from the back keeps the remaining ones valid:
            // with 0 and 2, removing 2 first leaves 0 in place.
            for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
                close(pairs_[*it].first), close(pairs_[*it].second);
                pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    uint16_t target_;
    uint16_t port_ = 0;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::thread thread_;
    std::vector<std::pair<int, int>> pairs_;  // (client, server), the relay thread's own
};

}  // namespace bs::cluster::testing

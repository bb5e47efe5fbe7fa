/*
 * Runs a redis-server as a child process and waits up to five seconds for its port to accept a
 * connection. The port is chosen once at construction and kept, so Stop followed by Start brings
 * the server back at the same address. The destructor kills the child, which ties the server's
 * life to the object.
 */
#pragma once
// A redis-server of the test's own on 127.0.0.1, on a free port, without persistence.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/FreePort.h"

namespace bs::cluster::testing {

inline bool AcceptsConnections(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

class RedisProcess {
public:
    RedisProcess() : port_(FreePort(SOCK_STREAM)) { Start(); }
    ~RedisProcess() { Stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    void Start() {
        if (pid_ > 0) return;
        const std::string port = std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--save",
                   "", "--appendonly", "no", "--loglevel", "warning", nullptr);
            // Reached only when execlp fails. _exit ends the forked copy at once, without running
            // the exit handlers it inherited from the test process.
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The child needs a moment to bind, so the port is probed every 10 ms until it answers or
        // the deadline passes.
        while (!AcceptsConnections(port_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Reaps the child, so it is really gone before Stop returns; the reset of pid_ then lets
        // Start fork again.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    uint16_t port_;
    pid_t pid_ = -1;
};

}  // namespace bs::cluster::testing

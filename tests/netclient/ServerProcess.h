#pragma once
// The brickstorm-server program on ports of its own choosing (read back from its log, which goes
// to a file), stopped when it goes out of scope.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace bs::net::testing {

class ServerProcess {
public:
    // `args` follow the binding to 127.0.0.1 on any free ports; `loops` is what --threads says.
    explicit ServerProcess(const std::vector<std::string>& args = {}, size_t loops = 1,
                           std::string binary = BRICKSTORM_BIN_DIR "/brickstorm-server")
        : log_(std::filesystem::temp_directory_path() /
               ("brickstorm-server-" + std::to_string(getpid()) + "-" + std::to_string(++Count()) + ".log")) {
        std::vector<std::string> argv{binary, "--bind",    "127.0.0.1",          "--port", "0", "--log-level",
                                      "info", "--threads", std::to_string(loops)};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            FILE* f = std::fopen(log_.c_str(), "w");
            if (f) {
                dup2(fileno(f), STDOUT_FILENO);
                dup2(fileno(f), STDERR_FILENO);
            }
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        const std::regex listening("listening on [0-9.]+:([0-9]+)");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ports_.size() < loops && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ports_.clear();
            const std::string text = Log();
            for (std::sregex_iterator m(text.begin(), text.end(), listening), end; m != end; ++m)
                ports_.push_back(static_cast<uint16_t>(std::stoi((*m)[1])));
        }
        if (ports_.size() < loops) ports_.clear();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            // A first SIGTERM would drain the rooms first.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove(log_, ignored);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Empty when the server did not report every loop's port.
    const std::vector<uint16_t>& Ports() const { return ports_; }
    uint16_t Port() const { return ports_.empty() ? 0 : ports_[0]; }
    pid_t Pid() const { return pid_; }
    std::string Log() const {
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    static int& Count() {
        static int n = 0;
        return n;
    }
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::vector<uint16_t> ports_;
};

}  // namespace bs::net::testing

#pragma once
// The room server on a port of its own choosing, a client's command line, and the lines of a
// client's log that the end-to-end tests judge a run by.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"

// The lines of a log that contain the marker, each from the marker on.
inline std::vector<std::string> Lines(const std::filesystem::path& file, const std::string& marker) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(marker);
        if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
}

// Polls the condition until it holds or the time is up; its last answer.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// The command line of a game client that goes straight to `room` on the room server at
// 127.0.0.1:port as `nickname`, keeping its profile in `profile`; the test's own flags (headless,
// time scale, seed, how long...) follow. An empty nickname leaves the client its own.
inline std::vector<std::string> ClientCommand(const std::string& bin, int port, const std::string& room,
                                              const std::string& nickname,
                                              const std::filesystem::path& profile,
                                              const std::vector<std::string>& flags = {}) {
    std::vector<std::string> argv = {
        bin + "/brickstorm", "--server",      "127.0.0.1:" + std::to_string(port), "--room", room,
        "--profile",         profile.string()};
    if (!nickname.empty()) argv.insert(argv.end(), {"--nickname", nickname});
    argv.insert(argv.end(), flags.begin(), flags.end());
    return argv;
}

// Starts the server on a port it picks itself and reads that port back from its
// log, so no other run on this machine can hold it; 0 when it reported none.
inline int StartServer(const std::string& bin, const std::filesystem::path& log,
                       std::unique_ptr<Process>& server, const std::vector<std::string>& flags = {}) {
    std::vector<std::string> argv = {bin + "/brickstorm-server", "--bind", "127.0.0.1", "--port", "0",
                                     "--log-level", "info"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    server = std::make_unique<Process>(argv, log);
    const std::regex listening("listening on [0-9.]+:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (std::regex_search(text, m, listening)) return std::stoi(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

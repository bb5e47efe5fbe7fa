#pragma once
// A child process of an end-to-end test, with its output in a file; killed when it goes out of scope.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Process {
public:
    // env: variables set for the child only, as NAME=value.
    Process(const std::vector<std::string>& argv, const std::filesystem::path& output,
            const std::vector<std::string>& env = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            FILE* f = std::fopen(output.c_str(), "w");
            if (f) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits for the process to end by itself; false when it has not within the time.
    bool Wait(std::chrono::seconds limit, int& status) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    pid_t Pid() const { return pid_; }
    bool Running() {
        if (done_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) done_ = true;
        return !done_;
    }

private:
    pid_t pid_ = -1;
    bool done_ = false;
};

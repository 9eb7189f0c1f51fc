// What tests of started programs wait on: this process's children, and conditions polled up to
// a generous deadline, never a fixed sleep.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kavo::test {

// The ids of this process's children, running or ended and not yet reaped.
inline std::vector<int> children() {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The fields after the parenthesised name: state, then the parent's id.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        int parent = 0;
        if (fields >> state >> parent && parent == getpid()) {
            found.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return found;
}

// Whether a process with this id runs: one that has ended but that its parent (which may be a
// container's init that reaps nothing) has not reaped does not.
inline bool running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    return line.substr(line.rfind(')') + 2, 1) != "Z";
}

// Polls `done` until it holds or a generous deadline has passed.
template <typename Condition>
bool eventually(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace kavo::test

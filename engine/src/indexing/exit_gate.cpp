#include "exit_gate.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kavo {
namespace {

std::atomic<bool> g_exiting{false};
std::atomic<int> g_inside{0};

// Bounded, so that a writer stuck elsewhere cannot hold the process up for good.
void close_at_exit() {
    g_exiting.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_inside.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Entering before looking at the flag (both sequentially consistent) means that either the exit
// sees this stretch and waits for it, or the stretch sees the exit and does not start.
ExitGate::ExitGate() {
    g_inside.fetch_add(1);
    open_ = !g_exiting.load();
}

ExitGate::~ExitGate() { g_inside.fetch_sub(1); }

// Registered after the engine's state exists, so it runs before that state is destroyed.
void arm_exit_gate() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(close_at_exit); });
}

}  // namespace kavo

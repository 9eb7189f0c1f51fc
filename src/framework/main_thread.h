// Work for the main thread (the thread of the application object).
#pragma once

#include <functional>

namespace kavo::framework {

bool on_main_thread();

// Runs work at once when called on the main thread; from any other thread, posts it to the main
// thread's event loop and returns.
void run_on_main_thread(std::function<void()> work);

}  // namespace kavo::framework

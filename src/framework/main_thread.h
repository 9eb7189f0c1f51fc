// Work for the main thread (the thread of the application object).
#pragma once

#include <functional>

namespace kavo::framework {

bool on_main_thread();

// Runs work at once when called on the main thread; from any other thread, posts it to the main
// thread's event loop and returns.
void run_on_main_thread(std::function<void()> work);

// Posts work to the main thread's event loop, also when called on the main thread: it runs after
// the event being handled now has returned (the drag-out's own loop must not run nested inside
// the page channel's delivery of a message).
void post_to_main_thread(std::function<void()> work);

// Called once the event loop has ended, before the application object goes: work that other
// threads post from then on (a pool job's late answer, such as a delete's still running at
// quit) is dropped, instead of reaching an application object that is being destroyed.
void end_main_thread_work();

}  // namespace kavo::framework

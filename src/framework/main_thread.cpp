#include "framework/main_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace kavo::framework {

namespace {

// Held while another thread posts to the application object, and while the posting ends.
std::mutex posting;
bool posting_ended = false;

}  // namespace

bool on_main_thread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void run_on_main_thread(std::function<void()> work) {
    if (on_main_thread()) {
        std::unique_lock lock(posting);
        if (posting_ended) return;  // the application is ending: nothing runs any more
        lock.unlock();
        work();
        return;
    }
    post_to_main_thread(std::move(work));
}

void post_to_main_thread(std::function<void()> work) {
    std::lock_guard lock(posting);
    if (posting_ended) return;  // the application is ending: nothing runs any more
    auto* app = QCoreApplication::instance();
    if (!app) return;  // the application has ended: nothing runs any more
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void end_main_thread_work() {
    std::lock_guard lock(posting);
    posting_ended = true;
}

}  // namespace kavo::framework

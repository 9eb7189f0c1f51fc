#include "framework/main_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace kavo::framework {

bool on_main_thread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void run_on_main_thread(std::function<void()> work) {
    if (on_main_thread()) {
        work();
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app) return;  // the application has ended: nothing runs any more
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace kavo::framework

// A Qt Widgets window that accepts dropped URI lists. Prints "ready" once shown, "over" at the
// first move of each drag over it, and for each drop "drop " and the text/uri-list bytes it
// received, in hexadecimal.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <cstdio>

namespace {

class Target final : public QWidget {
protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat("text/uri-list")) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->acceptProposedAction();
        if (over_) return;
        over_ = true;
        std::printf("over\n");
        std::fflush(stdout);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { over_ = false; }
    void dropEvent(QDropEvent* event) override {
        const QByteArray bytes = event->mimeData()->data("text/uri-list");
        std::printf("drop %s\n", bytes.toHex().constData());
        std::fflush(stdout);
        event->acceptProposedAction();
        over_ = false;
    }

private:
    bool over_ = false;  // since the drag entered
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Target target;
    target.setWindowTitle("KavoDropTarget Qt");
    target.setAcceptDrops(true);
    target.resize(320, 240);
    target.show();
    // Ready once the window is exposed on the display.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!target.windowHandle() || !target.windowHandle()->isExposed()) return;
        poll.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    poll.start(20);
    return app.exec();
}

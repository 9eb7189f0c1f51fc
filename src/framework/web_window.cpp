/*
 * Implements windowing::Window on top of a QWebEngineView. The constructor builds a View, which
 * turns Qt widget events into WindowEvents for on_event, and a Page, which keeps the main frame on
 * the app's own scheme and host and passes other links to the Opener. It then registers a
 * PageChannel on a web channel as "kavo" and loads config.page. The view owns the page, the
 * channel and the PageChannel as Qt children, and deletes itself when a close goes through, which
 * nulls the QPointers view_ and page_channel_. Every public method runs its work through on_view
 * on the main thread and fails with "The window is closed" after that, and positions and sizes
 * cross the interface in physical pixels, converted with the view's device pixel ratio.
 */
#include "framework/web_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>

namespace kavo::framework {

namespace {

constexpr const char* kClosed = "The window is closed";

std::string origin_of(const QUrl& url) {
    std::string origin = url.scheme().toStdString() + "://" + url.host().toStdString();
    if (url.port() != -1) origin += ":" + std::to_string(url.port());
    return origin;
}

// Only scheme and host are compared with kPageScheme and kPageHost; the path and query are not
// checked.
bool is_app_page(const QUrl& url) { return url.scheme() == kPageScheme && url.host() == kPageHost; }

// The main frame stays on the app's own pages; clicked links to other places go to the system's
// handler when the opener's scope admits them.
class Page : public QWebEnginePage {
public:
    // new_document: called for each main-frame navigation that goes ahead, which replaces the
    // page (loadStarted would also come for navigations refused here).
    Page(QWebEngineProfile* profile, const Opener* opener, std::function<void()> new_document,
         QObject* parent)
        : QWebEnginePage(profile, parent), opener_(opener), new_document_(std::move(new_document)) {
        // No page is ever created for the request, so no window opens; a request that is not
        // user-initiated or not in the opener's scope is simply dropped.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    // No window is ever opened for the page; a link meant for one opens outside.
                    const std::string url = request.requestedUrl().toString().toStdString();
                    if (request.isUserInitiated() && opener_->url_in_scope(url)) {
                        (void)opener_->open_url(url);
                    }
                });
    }

protected:
    // Subframe navigations are not filtered here. In the main frame, app pages go ahead and report
    // a new document, and every other URL is refused.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        if (!main_frame) return true;
        if (is_app_page(url)) {
            if (new_document_) new_document_();
            return true;
        }
        const std::string text = url.toString().toStdString();
        // Navigations of any other type, or out of scope, are refused without opening anything.
        if (type == NavigationTypeLinkClicked && opener_->url_in_scope(text)) {
            (void)opener_->open_url(text);
        }
        return false;
    }

private:
    const Opener* opener_;
    std::function<void()> new_document_;
};

class View : public QWebEngineView {
public:
    View(WebWindow* window,
         std::function<void(windowing::Window&, windowing::WindowEvent&)> on_event)
        : window_(window), on_event_(std::move(on_event)) {
        // A close that goes through deletes the view and its Qt children; the WebWindow's QPointer
        // then reads null and its methods fail.
        setAttribute(Qt::WA_DeleteOnClose);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Destruction, including through WA_DeleteOnClose, is the last event the handler receives.
    ~View() override { deliver(windowing::WindowEvent::Kind::destroyed); }

protected:
    // The handler can set prevent_close on the close_requested event to keep the window open; with
    // no handler the close is accepted.
    void closeEvent(QCloseEvent* event) override {
        windowing::WindowEvent request{windowing::WindowEvent::Kind::close_requested};
        if (on_event_) on_event_(*window_, request);
        if (request.prevent_close) {
            event->ignore();
        } else {
            event->accept();
        }
    }
    // Each override lets the base class update the view first, so the handler sees the new
    // geometry or focus.
    void moveEvent(QMoveEvent* event) override {
        QWebEngineView::moveEvent(event);
        deliver(windowing::WindowEvent::Kind::moved);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWebEngineView::resizeEvent(event);
        deliver(windowing::WindowEvent::Kind::resized);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWebEngineView::focusInEvent(event);
        deliver(windowing::WindowEvent::Kind::focused);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWebEngineView::focusOutEvent(event);
        deliver(windowing::WindowEvent::Kind::unfocused);
    }

private:
    // The event is a fresh local, so anything the handler writes into it is dropped.
    void deliver(windowing::WindowEvent::Kind kind) {
        windowing::WindowEvent event{kind};
        if (on_event_) on_event_(*window_, event);
    }

    WebWindow* window_;
    std::function<void(windowing::Window&, windowing::WindowEvent&)> on_event_;
};

// Physical pixels per logical pixel on the view's screen, e.g. 1.5 at 150% scaling.
double ratio(QWidget* view) { return view->devicePixelRatioF(); }

}  // namespace

WebWindow::WebWindow(const WindowConfig& config, QWebEngineProfile* profile,
                     const CallPolicy* policy, Dispatch dispatch, const Opener* opener,
                     std::function<void(windowing::Window&, windowing::WindowEvent&)> on_event)
    : label_(config.label) {
    auto* view = new View(this, std::move(on_event));
    view_ = view;
    auto* page = new Page(
        profile, opener,
        [this] {
            // The null check covers navigations before the PageChannel is assigned below and after
            // Qt has deleted it.
            if (page_channel_) page_channel_->page_load_started();
        },
        view);
    // The colour goes on both the page and the widget palette so the area shows one colour before
    // the page paints.
    page->setBackgroundColor(QColor(config.background.red, config.background.green,
                                    config.background.blue, config.background.alpha));
    auto* settings = page->settings();
    // URLs with schemes the engine does not know are not handed on, and the page can neither go
    // fullscreen nor read file URLs.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // PDFs render in frames through the built-in viewer; the page may write to the clipboard.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);

    auto* channel_object = new PageChannel(
        label_, [page] { return origin_of(page->url()); }, policy, std::move(dispatch), view);
    page_channel_ = channel_object;
    auto* channel = new QWebChannel(view);
    channel->registerObject(QStringLiteral("kavo"), channel_object);
    page->setWebChannel(channel);

    view->setPage(page);
    view->setWindowTitle(QString::fromStdString(config.title));
    auto bg = view->palette();
    bg.setColor(QPalette::Window, page->backgroundColor());
    view->setPalette(bg);
    // A minimum is set only when either bound is positive; lround rounds to nearest, so 799.5
    // gives 800.
    if (config.min_width > 0 || config.min_height > 0) {
        view->setMinimumSize(int(std::lround(config.min_width)),
                             int(std::lround(config.min_height)));
    }
    view->resize(int(std::lround(config.width)), int(std::lround(config.height)));
    // Centring comes after the resize so the final framed size is used; its failure is ignored.
    if (config.center) (void)center();
    view->setUrl(QUrl(
        QString("%1://%2/%3").arg(kPageScheme, kPageHost, QString::fromStdString(config.page))));
    if (config.visible) view->show();
}

WebWindow::~WebWindow() {
    // The QPointer is already null if a close deleted the view, so the delete runs only while the
    // view lives.
    if (view_) delete view_.data();
}

QObject* WebWindow::native_object() const { return view_.data(); }

bool WebWindow::is_open() const { return !view_.isNull(); }

template <typename R, typename F>
Result<R> WebWindow::on_view(F f) {
    // Stays empty when no application instance exists to run the work, which is reported as "The
    // application has ended".
    std::optional<Result<R>> result;
    auto work = [&] {
        if (!view_) {
            result.emplace(Failure{kClosed});
            return;
        }
        result.emplace(f(view_.data()));
    };
    // A blocking queued call from the main thread onto itself would deadlock, so main-thread
    // callers run the work directly; other threads wait until the main thread has run it, which
    // keeps the by-reference captures alive throughout.
    if (on_main_thread()) {
        work();
    } else if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
    }
    if (!result) return Failure{"The application has ended"};
    return std::move(*result);
}

template <typename F>
Result<> WebWindow::on_view_status(F f) {
    // Adapts work with no result to on_view by returning true, passing on only a failure.
    auto done = on_view<bool>([&](QWebEngineView* view) {
        f(view);
        return true;
    });
    if (!done) return Failure{done.error()};
    return {};
}

Result<bool> WebWindow::is_visible() {
    return on_view<bool>([](QWebEngineView* v) { return v->isVisible(); });
}
Result<bool> WebWindow::is_minimized() {
    return on_view<bool>([](QWebEngineView* v) { return v->isMinimized(); });
}
Result<bool> WebWindow::is_maximized() {
    return on_view<bool>([](QWebEngineView* v) { return v->isMaximized(); });
}
Result<double> WebWindow::scale_factor() {
    return on_view<double>([](QWebEngineView* v) { return ratio(v); });
}

Result<windowing::PhysicalPosition> WebWindow::outer_position() {
    return on_view<windowing::PhysicalPosition>([](QWebEngineView* v) {
        // frameGeometry includes the window manager's frame; a corner at (100, 50) with ratio 1.5
        // gives (150, 75).
        QPoint corner = v->frameGeometry().topLeft();
        return windowing::PhysicalPosition{int32_t(std::lround(corner.x() * ratio(v))),
                                           int32_t(std::lround(corner.y() * ratio(v)))};
    });
}

Result<windowing::PhysicalSize> WebWindow::inner_size() {
    return on_view<windowing::PhysicalSize>([](QWebEngineView* v) {
        // The view's own area without frame: 800×600 at ratio 1.25 gives 1000×750.
        return windowing::PhysicalSize{uint32_t(std::lround(v->width() * ratio(v))),
                                       uint32_t(std::lround(v->height() * ratio(v)))};
    });
}

Result<> WebWindow::set_min_size(windowing::LogicalSize size) {
    return on_view_status([&](QWebEngineView* v) {
        v->setMinimumSize(int(std::lround(size.width)), int(std::lround(size.height)));
    });
}

Result<> WebWindow::set_size(windowing::WindowSize size) {
    return on_view_status([&](QWebEngineView* v) {
        if (auto* logical = std::get_if<windowing::LogicalSize>(&size)) {
            v->resize(int(std::lround(logical->width)), int(std::lround(logical->height)));
        } else {
            // Physical sizes are divided by the current ratio: 1000×750 at 1.25 resizes to 800×600
            // logical.
            auto physical = std::get<windowing::PhysicalSize>(size);
            v->resize(int(std::lround(physical.width / ratio(v))),
                      int(std::lround(physical.height / ratio(v))));
        }
    });
}

Result<windowing::ScreenArea> WebWindow::screen_area(windowing::PhysicalPosition position) {
    return on_view<windowing::ScreenArea>([&](QWebEngineView* v) {
        const double r = ratio(v);
        // The point is made logical with this window's ratio, not the ratio of the screen it falls
        // on.
        const QPoint corner(int(std::lround(position.x / r)), int(std::lround(position.y / r)));
        QScreen* holder = nullptr;
        // The last screen whose available area holds the point is kept; with none, the primary
        // screen's area is used and the result's last field is false.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(corner)) holder = screen;
        QScreen* screen = holder ? holder : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // The frame's edges (zero before the window manager has framed the window).
        const QRect frame = v->frameGeometry(), inner = v->geometry();
        // Frame edges are taken off so a framed window of the returned size fits: a 1922×1070
        // frame around 1920×1040 takes 2×30 from the area.
        const int edges_w = std::max(0, frame.width() - inner.width());
        const int edges_h = std::max(0, frame.height() - inner.height());
        const auto physical = [r](int logical) {
            // Negative widths clamp to 0 before scaling.
            return uint32_t(std::lround(std::max(0, logical) * r));
        };
        return windowing::ScreenArea{
            {int32_t(std::lround(area.x() * r)), int32_t(std::lround(area.y() * r))},
            {physical(area.width() - edges_w), physical(area.height() - edges_h)},
            holder != nullptr};
    });
}

Result<> WebWindow::set_position(windowing::PhysicalPosition position) {
    return on_view_status([&](QWebEngineView* v) {
        // For a top-level widget, move places the frame's top-left corner, the same point
        // outer_position reads.
        v->move(int(std::lround(position.x / ratio(v))), int(std::lround(position.y / ratio(v))));
    });
}

Result<> WebWindow::center() {
    auto centred = on_view<bool>([](QWebEngineView* v) {
        QScreen* screen = v->screen() ? v->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        QRect frame = v->frameGeometry();
        // The whole frame, not just the content, is centred on the available area of the current
        // or primary screen; false is reported apart from a closed window.
        frame.moveCenter(screen->availableGeometry().center());
        v->move(frame.topLeft());
        return true;
    });
    if (!centred) return Failure{centred.error()};
    if (!centred.value()) return Failure{"There is no screen to centre the window on"};
    return {};
}

Result<> WebWindow::maximize() {
    // Setting or clearing only the maximized bit keeps the other state bits, such as minimized.
    return on_view_status(
        [](QWebEngineView* v) { v->setWindowState(v->windowState() | Qt::WindowMaximized); });
}
Result<> WebWindow::unmaximize() {
    return on_view_status(
        [](QWebEngineView* v) { v->setWindowState(v->windowState() & ~Qt::WindowMaximized); });
}
Result<> WebWindow::unminimize() {
    return on_view_status(
        [](QWebEngineView* v) { v->setWindowState(v->windowState() & ~Qt::WindowMinimized); });
}
Result<> WebWindow::show() {
    return on_view_status([](QWebEngineView* v) { v->show(); });
}
Result<> WebWindow::hide() {
    return on_view_status([](QWebEngineView* v) { v->hide(); });
}
Result<> WebWindow::set_always_on_top(bool on_top) {
    return on_view_status([on_top](QWebEngineView* v) {
        // Returning early when the flag already matches avoids the hide that setWindowFlag causes.
        if (v->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
        bool shown = v->isVisible();
        v->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
        if (shown) v->show();  // changing the flags hides a shown window
    });
}
Result<> WebWindow::set_focus() {
    return on_view_status([](QWebEngineView* v) {
        // Raise and activate bring the window forward before keyboard focus goes to the view.
        v->raise();
        v->activateWindow();
        v->setFocus();
    });
}
Result<> WebWindow::set_background_color(windowing::Rgba color) {
    return on_view_status([color](QWebEngineView* v) {
        QColor background(color.red, color.green, color.blue, color.alpha);
        v->page()->setBackgroundColor(background);
        auto palette = v->palette();
        palette.setColor(QPalette::Window, background);
        v->setPalette(palette);
    });
}

Result<> WebWindow::close() {
    // A close refused by the close_requested handler still returns success.
    return on_view_status([](QWebEngineView* v) { v->close(); });
}

Result<> WebWindow::emit_event(const std::string& event, const std::string& payload_json) {
    return on_view_status([&](QWebEngineView*) {
        // Running on the main thread keeps PageChannel use there; with no channel the event is
        // dropped and success is still returned.
        if (page_channel_) page_channel_->emit_event(event, payload_json);
    });
}

}  // namespace kavo::framework

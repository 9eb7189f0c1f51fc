#include "framework/page_channel.h"

#include <QPointer>

#include "base/json_escape.h"
#include "framework/main_thread.h"

namespace kavo::framework {

namespace {

// Characters of an answer sent in one turn of the event loop: the channel's encoding of 1 Mi
// characters takes the window's thread a few milliseconds.
constexpr qsizetype kAnswerPart = qsizetype(1) << 20;

}  // namespace

PageChannel::PageChannel(std::string window_label, std::function<std::string()> page_origin,
                         const CallPolicy* policy, Dispatch dispatch, QObject* parent)
    : QObject(parent),
      window_label_(std::move(window_label)),
      page_origin_(std::move(page_origin)),
      policy_(policy),
      dispatch_(std::move(dispatch)) {}

void PageChannel::invoke(int callId, const QString& command, const QString& argsJson) {
    std::string name = command.toStdString();
    if (auto refusal = refuse_call(*policy_, window_label_, page_origin_(), name)) {
        emit answered(callId, false, QString::fromStdString(json_string(*refusal)));
        return;
    }
    QPointer<PageChannel> self(this);
    uint64_t load = load_;
    dispatch_(name, argsJson.toStdString(), [self, load, callId](bool ok, std::string payload) {
        // Converted and cut where the answer was made, off the window's thread.
        const QString text = QString::fromStdString(payload);
        auto parts = std::make_shared<std::vector<QString>>();
        for (qsizetype at = 0; at == 0 || at < text.size(); at += kAnswerPart) {
            parts->push_back(text.mid(at, kAnswerPart));
        }
        run_on_main_thread([self, load, callId, ok, parts = std::move(parts)] {
            if (self) self->answer_in_turns(load, callId, ok, parts, 0);
        });
    });
}

void PageChannel::answer_in_turns(uint64_t load, int call_id, bool ok,
                                  std::shared_ptr<const std::vector<QString>> parts, size_t at) {
    if (load_ != load) return;
    if (at + 1 == parts->size()) {
        emit answered(call_id, ok, parts->back());
        return;
    }
    emit answerPart(call_id, (*parts)[at]);
    // Queued: the next part waits for the events already posted, the web engine's included.
    QMetaObject::invokeMethod(
        this,
        [this, load, call_id, ok, parts, at] { answer_in_turns(load, call_id, ok, parts, at + 1); },
        Qt::QueuedConnection);
}

void PageChannel::pageReady() {
    ready_ = true;
    auto queued = std::move(queued_);
    queued_.clear();
    for (const auto& [name, payload] : queued) {
        emit event(QString::fromStdString(name), QString::fromStdString(payload));
    }
}

void PageChannel::emit_event(const std::string& name, const std::string& payload_json) {
    if (!ready_) {
        queued_.emplace_back(name, payload_json);
        return;
    }
    emit event(QString::fromStdString(name), QString::fromStdString(payload_json));
}

void PageChannel::page_load_started() {
    ++load_;
    ready_ = false;
}

}  // namespace kavo::framework

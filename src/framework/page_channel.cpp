#include "framework/page_channel.h"

#include <QPointer>

#include "base/json_escape.h"
#include "framework/main_thread.h"

namespace kavo::framework {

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
        run_on_main_thread([self, load, callId, ok, payload = std::move(payload)] {
            if (!self || self->load_ != load) return;
            emit self->answered(callId, ok, QString::fromStdString(payload));
        });
    });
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

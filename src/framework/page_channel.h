// The object the page reaches over the web channel as "kavo": command calls with their answers,
// and events to the page once it has said it is ready. Texts on both sides are JSON.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/call_check.h"

namespace kavo::framework {

// Answers one command; may be called once, from any thread. ok=false: payload_json is a JSON
// string holding the message.
using Reply = std::function<void(bool ok, std::string payload_json)>;
using Dispatch =
    std::function<void(const std::string& command, const std::string& args_json, Reply reply)>;

class PageChannel : public QObject {
    Q_OBJECT

public:
    // page_origin answers the origin of the page shown now, e.g. "kavo://app".
    PageChannel(std::string window_label, std::function<std::string()> page_origin,
                const CallPolicy* policy, Dispatch dispatch, QObject* parent = nullptr);

    // Sent at once when the page is ready, otherwise kept until it is.
    void emit_event(const std::string& name, const std::string& payload_json);
    // A new page load starts: it is not ready, and answers to the old page's calls are dropped.
    void page_load_started();

public slots:
    void invoke(int callId, const QString& command, const QString& argsJson);
    void pageReady();

signals:
    // An answer longer than a part (a preview's data URL is 28 MB) comes as its leading parts,
    // in order, then answered() with the rest. Each part is sent in a turn of the event loop of
    // its own, so that the window keeps painting while a long answer goes to the page.
    void answerPart(int callId, const QString& part);
    void answered(int callId, bool ok, const QString& payloadJson);
    void event(const QString& name, const QString& payloadJson);

private:
    // Sends parts[at] and, in later turns, those after it; the last one as the answer.
    void answer_in_turns(uint64_t load, int call_id, bool ok,
                         std::shared_ptr<const std::vector<QString>> parts, size_t at);

    std::string window_label_;
    std::function<std::string()> page_origin_;
    const CallPolicy* policy_;
    Dispatch dispatch_;
    uint64_t load_ = 0;
    bool ready_ = false;
    std::vector<std::pair<std::string, std::string>> queued_;
};

}  // namespace kavo::framework

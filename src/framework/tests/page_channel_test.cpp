/*
 * Tests CallPolicy and PageChannel, the bridge through which the page invokes commands and
 * receives answers and events. The fixture's dispatch function records each call and keeps its
 * Reply, so a test chooses when, and on which thread, the answer is given. Its signal handlers
 * collect answered, answerPart and event emissions for the test to check. The tests show that
 * refused calls are answered without dispatch, that answers from another thread are posted, that
 * long answers come in parts, and that page loads reset both answers and events.
 */
#include "framework/page_channel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace kavo::framework {
namespace {

// A single QCoreApplication serves every test in the process. argc and argv are static because the
// application keeps references to them.
QCoreApplication& qt_app() {
    static int argc = 1;
    static char name[] = "kavo_framework_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Answer {
    int call_id;
    bool ok;
    std::string payload;
};

// A channel whose dispatch records the calls and keeps their replies for the test to answer.
struct PageChannelFixture {
    // The origin function reads f.origin at each call, so a test can change the origin between
    // calls.
    explicit PageChannelFixture(std::string label = "main")
        : channel(
              std::move(label), [this] { return origin; }, &policy,
              [this](const std::string& command, const std::string& args, Reply reply) {
                  dispatched.push_back(command + " " + args);
                  replies.push_back(std::move(reply));
              }) {
        // Makes sure the application exists before any answer is posted or events are processed.
        qt_app();
        QObject::connect(&channel, &PageChannel::answered,
                         [this](int id, bool ok, const QString& payload) {
                             answers.push_back({id, ok, payload.toStdString()});
                         });
        // Each part is counted against the current turn, which is the last entry of
        // parts_per_turn.
        QObject::connect(&channel, &PageChannel::answerPart, [this](int id, const QString& part) {
            parts.push_back({id, true, part.toStdString()});
            parts_per_turn.back() += 1;
        });
        QObject::connect(&channel, &PageChannel::event,
                         [this](const QString& name, const QString& payload) {
                             events.push_back(name.toStdString() + " " + payload.toStdString());
                         });
    }

    CallPolicy policy{"main", "kavo://app", {"index_status", "list_drives", "app:version"}, {}};
    std::string origin = "kavo://app";
    std::vector<std::string> dispatched;
    std::vector<Reply> replies;
    std::vector<Answer> answers;
    std::vector<Answer> parts;
    // The first counter covers everything before the first counted turn. The long-answer test
    // pushes a new zero after each turn.
    std::vector<int> parts_per_turn{0};  // by turn of the event loop, as the test counts them
    std::vector<std::string> events;
    // Declared last so that policy and origin already exist when the channel is built from them,
    // and so that the channel is destroyed before them.
    PageChannel channel;
};

TEST(CallPolicy, RefusesCallsOutsideTheAllowListWindowOrOrigin) {
    // A command is admitted by the list or by the predicate, which here admits only
    // "index_status".
    const CallPolicy policy{"main", "kavo://app", {"app:version"}, [](std::string_view name) {
                                return name == "index_status";
                            }};
    struct Case {
        const char* label;
        const char* origin;
        const char* command;
        // nullopt means the call is allowed; otherwise this is the exact refusal text.
        std::optional<std::string> refusal;
    } cases[] = {
        {"main", "kavo://app", "index_status", std::nullopt},
        {"main", "kavo://app", "app:version", std::nullopt},
        {"main", "kavo://app", "delete_path_now", "Command delete_path_now not allowed"},
        {"main", "kavo://app", "Index_Status", "Command Index_Status not allowed"},
        {"main", "kavo://app", "", "Command  not allowed"},
        {"main", "kavo://app", "window:set_size", "Command window:set_size not allowed"},
        {"quick", "kavo://app", "index_status",
         "Command index_status is not allowed from window quick"},
        {"main", "https://example.org", "index_status",
         "Command index_status is not allowed from origin https://example.org"},
        {"main", "kavo://app.evil", "index_status",
         "Command index_status is not allowed from origin kavo://app.evil"},
        {"main", "asset://localhost", "index_status",
         "Command index_status is not allowed from origin asset://localhost"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refuse_call(policy, c.label, c.origin, c.command), c.refusal)
            << c.label << " " << c.origin << " " << c.command;
    }
}

TEST(PageChannel, DispatchesAllowedCallsAndAnswersWithTheirPayload) {
    PageChannelFixture f;
    // Arguments are (call id, command, JSON arguments). An allowed call reaches dispatch at once
    // as "command args".
    f.channel.invoke(7, "index_status", "{}");
    ASSERT_EQ(f.dispatched, std::vector<std::string>{"index_status {}"});
    // A reply given on the channel's own thread emits answered at once, with no event processing.
    f.replies[0](true, R"({"ready":false})");
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].call_id, 7);
    EXPECT_TRUE(f.answers[0].ok);
    EXPECT_EQ(f.answers[0].payload, R"({"ready":false})");
}

TEST(PageChannel, RefusedCallsAreNeverDispatchedAndFailWithAJsonMessage) {
    PageChannelFixture f;
    // A refused call is answered with ok false, and its payload is the refusal text as a quoted
    // JSON string.
    f.channel.invoke(1, "rename_everything", "{}");
    // Because the origin is read per call, the next call is refused by origin.
    f.origin = "https://example.org";
    f.channel.invoke(2, "index_status", "{}");
    EXPECT_TRUE(f.dispatched.empty());
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_FALSE(f.answers[0].ok);
    EXPECT_EQ(f.answers[0].payload, "\"Command rename_everything not allowed\"");
    EXPECT_FALSE(f.answers[1].ok);
    EXPECT_EQ(f.answers[1].payload,
              "\"Command index_status is not allowed from origin https://example.org\"");

    // The same policy with window label "settings" refuses the call.
    PageChannelFixture other("settings");
    other.channel.invoke(3, "index_status", "{}");
    EXPECT_TRUE(other.dispatched.empty());
    ASSERT_EQ(other.answers.size(), 1u);
    EXPECT_FALSE(other.answers[0].ok);
}

TEST(PageChannel, AnswersFromAnotherThreadArriveOnTheMainThread) {
    PageChannelFixture f;
    f.channel.invoke(4, "list_drives", "{}");
    // The reply is given on a worker thread. The answer must be posted to the channel's thread, so
    // nothing arrives until events are processed.
    std::thread worker([&] { f.replies[0](true, "[]"); });
    worker.join();
    EXPECT_TRUE(f.answers.empty());  // posted, not delivered on the worker
    // Pumps events for at most 100 turns of up to 50 ms each until the answer arrives.
    for (int i = 0; i < 100 && f.answers.empty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].payload, "[]");
}

// A preview's answer is 28 MB: encoded for the page in one turn, it would hold the window's
// thread for seconds.
TEST(PageChannel, ALongAnswerArrivesInPartsOneTurnOfTheEventLoopEach) {
    PageChannelFixture f;
    f.channel.invoke(5, "list_drives", "{}");
    std::string payload = "\"";
    // A quote, then letters until the string is 5 << 19 = 2,621,440 bytes, then a closing quote,
    // giving 2,621,441 bytes in all.
    for (int i = 0; payload.size() < (5u << 19); ++i) payload += static_cast<char>('a' + i % 26);
    payload += '"';
    std::thread worker([&] { f.replies[0](true, payload); });
    worker.join();
    for (int i = 0; i < 1000 && f.answers.empty(); ++i) {
        QCoreApplication::processEvents();  // one turn
        f.parts_per_turn.push_back(0);
    }
    ASSERT_EQ(f.answers.size(), 1u);
    // The two parts together are 2 << 20 = 2,097,152 bytes, so the final answered signal carries
    // the remaining 524,289 bytes. Parts plus answer must rebuild the payload exactly.
    ASSERT_EQ(f.parts.size(), 2u);
    std::string joined;
    for (const Answer& part : f.parts) {
        EXPECT_EQ(part.call_id, 5);
        joined += part.payload;
    }
    EXPECT_EQ(joined.size(), 2u << 20);
    EXPECT_EQ(joined + f.answers[0].payload, payload);
    // No turn of the event loop may emit more than one part.
    for (int count : f.parts_per_turn) EXPECT_LE(count, 1);
}

TEST(PageChannel, AnswersToAnEarlierPageLoadAreDropped) {
    PageChannelFixture f;
    f.channel.invoke(5, "index_status", "{}");
    // A new page load makes the reply to the earlier call produce no answer.
    f.channel.page_load_started();
    f.replies[0](true, "{}");
    EXPECT_TRUE(f.answers.empty());
}

TEST(PageChannel, EventsWaitForPageReadyInEachPageLoad) {
    PageChannelFixture f;
    // Events emitted before pageReady are held and then delivered in order. After pageReady they
    // go out at once, and a new page load starts holding them again.
    f.channel.emit_event("kavo-search://window-mode", R"({"mode":"full"})");
    f.channel.emit_event("other", "1");
    EXPECT_TRUE(f.events.empty());
    f.channel.pageReady();
    EXPECT_EQ(f.events, (std::vector<std::string>{R"(kavo-search://window-mode {"mode":"full"})",
                                                  "other 1"}));
    f.channel.emit_event("later", "2");
    EXPECT_EQ(f.events.back(), "later 2");

    f.events.clear();
    f.channel.page_load_started();
    f.channel.emit_event("after reload", "3");
    EXPECT_TRUE(f.events.empty());
    f.channel.pageReady();
    EXPECT_EQ(f.events, std::vector<std::string>{"after reload 3"});
}

}  // namespace
}  // namespace kavo::framework

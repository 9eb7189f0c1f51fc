// Which page calls the page channel answers: only allow-listed commands, only from the window whose
// label the policy names, and only while that window shows a page of the app's own origin.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kavo::framework {

struct CallPolicy {
    std::string window_label;  // "main"
    std::string origin;        // "kavo://app"
    std::set<std::string, std::less<>> commands;
    // The program's command table, asked for names outside `commands`.
    std::function<bool(std::string_view)> program_command;
};

// nullopt when the call may go ahead, else the refusal's message.
std::optional<std::string> refuse_call(const CallPolicy& policy, std::string_view window_label,
                                       std::string_view page_origin, std::string_view command);

}  // namespace kavo::framework

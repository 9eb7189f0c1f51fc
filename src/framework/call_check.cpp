#include "framework/call_check.h"

namespace kavo::framework {

std::optional<std::string> refuse_call(const CallPolicy& policy, std::string_view window_label,
                                       std::string_view page_origin, std::string_view command) {
    if (window_label != policy.window_label) {
        return "Command " + std::string(command) + " is not allowed from window " +
               std::string(window_label);
    }
    if (page_origin != policy.origin) {
        return "Command " + std::string(command) + " is not allowed from origin " +
               std::string(page_origin);
    }
    if (!policy.commands.contains(command) &&
        !(policy.program_command && policy.program_command(command))) {
        return "Command " + std::string(command) + " not allowed";
    }
    return std::nullopt;
}

}  // namespace kavo::framework

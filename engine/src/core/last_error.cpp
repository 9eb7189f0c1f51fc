#include "last_error.h"

#include <cstdio>
#include <mutex>

#include "../../os/os.h"

namespace kavo {
namespace {

std::mutex last_error_mutex;
std::string last_error_text;

}  // namespace

void set_last_error(std::string_view text) {
    std::string copy(text);
    std::lock_guard<std::mutex> hold(last_error_mutex);
    last_error_text.swap(copy);
}

std::string last_error_copy() {
    std::lock_guard<std::mutex> hold(last_error_mutex);
    return last_error_text;
}

const char* last_error_for_thread() {
    thread_local std::string copy;
    copy = last_error_copy();
    return copy.c_str();
}

std::string windows_error_text(uint32_t code) {
    return format_error_text(code, os::format_message(code));
}

std::string format_error_text(uint32_t code, std::string system_text) {
    while (!system_text.empty()) {
        const char last = system_text.back();
        if (last != '\r' && last != '\n' && last != ' ') break;
        system_text.pop_back();
    }
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "0x%08lX", static_cast<unsigned long>(code));
    if (system_text.empty()) return formatted;
    return std::string(formatted) + ' ' + system_text;
}

std::string with_error_code(std::string_view message, uint32_t code) {
    std::string text(message);
    text += " (";
    text += windows_error_text(code);
    text += ')';
    return text;
}

}  // namespace kavo

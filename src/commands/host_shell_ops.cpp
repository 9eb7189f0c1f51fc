#include "commands/host_shell_ops.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace kavo::commands {

namespace {

constexpr const char* kFileManager = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

}  // namespace

std::string file_uri(const std::filesystem::path& absolute) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolute.native()) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == '/';
        if (keep) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

HostShellOps::HostShellOps(ProcessLauncher& launcher, std::string terminal,
                           std::chrono::milliseconds wait)
    : launcher_(launcher), terminal_(std::move(terminal)), wait_(wait) {}

std::string HostShellOps::terminal_from_environment() {
    const char* terminal = std::getenv("TERMINAL");
    return terminal ? terminal : "";
}

Result<void> HostShellOps::open(const std::string& target) {
    return open_by(target, std::chrono::steady_clock::now() + wait_);
}

Result<void> HostShellOps::open_by(const std::string& target, ProcessLauncher::Deadline deadline) {
    if (launcher_.available("gio")) return launcher_.run({"gio", "open", target}, deadline);
    if (launcher_.available("xdg-open")) return launcher_.run({"xdg-open", target}, deadline);
    return Failure{"no program to open it with was found (gio or xdg-open)"};
}

Result<void> HostShellOps::reveal(const std::filesystem::path& item) {
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(item, ec);
    if (ec) return Failure{ec.message()};
    const std::string uri = file_uri(absolute);
    // A file manager that is stopped or hung never answers: the call is given part of the wait,
    // so that the fallback still has the rest to report a failure.
    const ProcessLauncher::Deadline answer_by = start + std::min(wait_, kFileManagerAnswerWait);
    Result<void> shown = Failure{"no D-Bus client was found (gdbus or dbus-send)"};
    if (launcher_.available("gdbus")) {
        shown = launcher_.ask({"gdbus", "call", "--session", "--dest", kFileManager,
                               "--object-path", kFileManagerPath, "--method",
                               std::string(kFileManager) + ".ShowItems", "['" + uri + "']", "''"},
                              answer_by);
    } else if (launcher_.available("dbus-send")) {
        shown = launcher_.ask(
            {"dbus-send", "--session", "--print-reply", std::string("--dest=") + kFileManager,
             kFileManagerPath, std::string(kFileManager) + ".ShowItems", "array:string:" + uri,
             "string:"},
            answer_by);
    }
    if (shown) return shown;
    // Without a file manager that can select the item, its folder is the next best thing.
    return open_by(absolute.parent_path().string(), start + wait_);
}

Result<void> HostShellOps::open_console(const std::filesystem::path& folder) {
    std::vector<std::string> candidates;
    if (!terminal_.empty()) candidates.push_back(terminal_);
    candidates.push_back("x-terminal-emulator");
    for (const std::string& program : candidates) {
        if (launcher_.available(program)) return launcher_.start({program}, folder);
    }
    return Failure{"no terminal program was found (set TERMINAL or install x-terminal-emulator)"};
}

}  // namespace kavo::commands

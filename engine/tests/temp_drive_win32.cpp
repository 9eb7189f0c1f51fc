// The Windows side of the temporary-drive fixture (temp_drive.h), under Wine.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "temp_drive.h"

namespace kavo::test::win32 {
namespace {

// One letter this process has mapped: the named mutex handle it owns and the folder the letter
// points at. withdraw needs both to undo the mapping exactly.
struct Served {
    HANDLE claim;
    std::filesystem::path folder;
};

// Guards served, so serve and withdraw may run on different threads.
std::mutex served_mutex;
std::map<char, Served> served;  // by letter, in this process

// Gives the device name for DefineDosDeviceW; for example, 'T' gives L"T:".
std::wstring device_name(char letter) { return {static_cast<wchar_t>(letter), L':'}; }

// GetLastError is read here, so this must be called right after the failing API.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

// The folder is named by the lowercased letter, so 'T' gives "<KAVO_WINE_DRIVES>/t"; `| 0x20`
// lowercases only ASCII letters, which the D..Y check ensures.
std::filesystem::path serve(char letter) {
    if (letter < 'D' || letter > 'Y')
        throw std::runtime_error(std::string("no temporary drive can be ") + letter +
                                 ": under Wine");
    const char* slots = std::getenv("KAVO_WINE_DRIVES");
    if (slots == nullptr)
        throw std::runtime_error("KAVO_WINE_DRIVES is not set (scripts/stages/30-windows sets it)");
    const std::filesystem::path folder =
        std::filesystem::path(slots) / std::string(1, static_cast<char>(letter | 0x20));

    // The name holds only the letter, for example L"kavo-temp-drive-T", so every process serving
    // that letter opens the same mutex. The mutex lets only one process hold a letter at a time.
    const std::wstring name = L"kavo-temp-drive-" + device_name(letter).substr(0, 1);
    HANDLE claim = CreateMutexW(nullptr, FALSE, name.c_str());
    if (claim == nullptr) fail("CreateMutex");
    // Waits at most 120000 ms. WAIT_ABANDONED means an earlier holder exited without releasing;
    // the mutex is owned all the same, so the leftovers are cleared below.
    const DWORD waited = WaitForSingleObject(claim, 2 * 60 * 1000);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(claim);
        throw std::runtime_error("drive letter still taken: " + folder.string());
    }
    std::filesystem::remove_all(folder);  // what a crashed holder left
    std::filesystem::create_directory(folder);
    // If the mapping fails, the mutex is released and closed first, so the letter is not kept from
    // other processes.
    if (!DefineDosDeviceW(0, device_name(letter).c_str(), folder.c_str())) {
        ReleaseMutex(claim);
        CloseHandle(claim);
        fail("DefineDosDevice");
    }
    std::lock_guard<std::mutex> hold(served_mutex);
    served[letter] = {claim, folder};
    return folder;
}

// A letter this process never served, or has already withdrawn, is ignored.
void withdraw(char letter) {
    std::lock_guard<std::mutex> hold(served_mutex);
    const auto it = served.find(letter);
    if (it == served.end()) return;
    // DDD_EXACT_MATCH_ON_REMOVE removes only the definition that points at this folder.
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device_name(letter).c_str(),
                     it->second.folder.c_str());
    ReleaseMutex(it->second.claim);
    CloseHandle(it->second.claim);
    served.erase(it);
}

}  // namespace kavo::test::win32
#endif

// What the Windows implementation of the operating-system surface shares between its files:
// the platform headers, tamed, and the reinterpretations between our types and the platform's.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "../os.h"

namespace kavo::os::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

inline const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

inline HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline Handle ours(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

inline uint64_t join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }
inline uint64_t join(const FILETIME& time) { return join(time.dwHighDateTime, time.dwLowDateTime); }

}  // namespace kavo::os::win32

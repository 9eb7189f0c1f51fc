// The decoding that a content operator asks for.
#pragma once

#include <cstdint>

namespace kavo {

enum class ContentMode : uint32_t {
    None = 0,     // no content test
    Detect = 1,   // "content:": detected per file
    Ansi = 2,     // "ansicontent:": the system ANSI code page
    Utf8 = 3,     // "utf8content:"
    Utf16Le = 4,  // "utf16content:"
    Utf16Be = 5,  // "utf16becontent:"
};

}  // namespace kavo

// Byte-level pieces of the content search: encoding detection, UTF-8 chunk borders and the
// conversion of a chunk to UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavo {

// What the first bytes of a file (at most 4096) say about its text.
enum class DetectedEncoding { Text, Utf16Le, Utf16Be, Binary };

// Byte-order marks, then zero and control bytes. Text means: UTF-8, then the ANSI code page.
DetectedEncoding detect_content_encoding(const unsigned char* bytes, size_t count);

// The bytes at the end of `bytes` that begin a UTF-8 sequence the buffer does not finish.
size_t utf8_incomplete_tail(const unsigned char* bytes, size_t count);

// True when no byte is above 0x7F: UTF-8 and the ANSI code page read each as the same unit.
bool all_ascii(const unsigned char* bytes, size_t count);

// ASCII bytes widened to UTF-16 into `out` (room for `count` units); false, with `out` partly
// written, at the first byte above 0x7F. UTF-8 and the ANSI code page read ASCII bytes as the same
// text.
bool widen_ascii(const unsigned char* bytes, size_t count, char16_t* out);

// True when the ANSI code page reads every ASCII byte as itself and every byte above 0x7F as a unit
// above 0x7F that takes in no ASCII byte after it (no lead byte of a double-byte code page): a
// needle of only ASCII folds is then found in the bytes as they are, as in UTF-8.
bool ansi_keeps_ascii();

// `count` bytes in `code_page` (os::code_page) as UTF-16 into `out`, which has room for `count`
// units (no supported code page makes more units than bytes). Answers the units written; 0 for
// no input or a failed conversion.
size_t decode_bytes(const unsigned char* bytes, size_t count, uint32_t code_page, char16_t* out);

}  // namespace kavo

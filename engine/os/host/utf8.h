// The host's one UTF-8 codec, shared by the text calls (malformed input as U+FFFD) and the name
// mapping (bytes that cannot be carried as text kept one unit each).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavo::os::host::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Walks `in`: sequence(cp, bytes, count) for each well-formed sequence, ill_formed(bytes, count)
// for each maximal ill-formed subpart (a lead byte and the continuation bytes it allows).
template <typename Sequence, typename IllFormed>
void decode(const unsigned char* in, size_t length, Sequence sequence, IllFormed ill_formed) {
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            sequence(uint32_t{lead}, in + i, size_t{1});
            ++i;
            continue;
        }
        int needed;
        uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;  // no overlong forms
            if (lead == 0xED) hi = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        } else {
            ill_formed(in + i, size_t{1});
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < needed; ++k, ++j) {
            if (j >= length || in[j] < lo || in[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (in[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (ok)
            sequence(cp, in + i, j - i);
        else
            ill_formed(in + i, j - i);
        i = j;
    }
}

// One code point as UTF-16 units.
template <typename Emit>
void put_utf16(uint32_t cp, Emit emit) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        emit(static_cast<char16_t>(0xD800 + (cp >> 10)));
        emit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        emit(static_cast<char16_t>(cp));
    }
}

// The code points of UTF-16 text; an unpaired surrogate is U+FFFD.
template <typename CodePoint>
void code_points(const char16_t* in, size_t length, CodePoint code_point) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        code_point(cp);
    }
}

// One code point as UTF-8 bytes.
template <typename Emit>
void put_utf8(uint32_t cp, Emit emit) {
    if (cp < 0x80) {
        emit(static_cast<char>(cp));
    } else if (cp < 0x800) {
        emit(static_cast<char>(0xC0 | (cp >> 6)));
        emit(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        emit(static_cast<char>(0xE0 | (cp >> 12)));
        emit(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        emit(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        emit(static_cast<char>(0xF0 | (cp >> 18)));
        emit(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        emit(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        emit(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace kavo::os::host::utf8

#include "content_decoding.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVO_DECODE_SSE2 1
#endif

#include <algorithm>
#include <climits>

#include "../../os/os.h"

namespace kavo {

DetectedEncoding detect_content_encoding(const unsigned char* bytes, size_t count) {
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return DetectedEncoding::Text;
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DetectedEncoding::Utf16Le;
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DetectedEncoding::Utf16Be;
    size_t even_zeros = 0, odd_zeros = 0, controls = 0;
    size_t i = 0;
#ifdef KAVO_DECODE_SSE2
    // Most text holds no byte that is counted below (0..8, 14..31): one cheaper look first.
    {
        __m128i counted = _mm_setzero_si128();
        size_t at = 0;
        for (; at + 16 <= count; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            const __m128i below_32 = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(31)), block);
            // 9..13: below 9 wraps around to 247 and up.
            const __m128i from_9 = _mm_sub_epi8(block, _mm_set1_epi8(9));
            const __m128i tab_to_cr =
                _mm_cmpeq_epi8(_mm_min_epu8(from_9, _mm_set1_epi8(4)), from_9);
            counted = _mm_or_si128(counted, _mm_andnot_si128(tab_to_cr, below_32));
        }
        bool clean = _mm_movemask_epi8(counted) == 0;
        for (; clean && at < count; ++at)
            clean = bytes[at] >= 32 || (bytes[at] >= 9 && bytes[at] <= 13);
        if (clean) return DetectedEncoding::Text;
    }
    // Sixteen bytes at a time into per-byte counters, summed before they can overflow. A block
    // starts at an even offset, so even offsets are the low bytes of its 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_bytes = _mm_set1_epi16(0x00FF);
    const auto sum = [&](__m128i counters) {
        const __m128i sums = _mm_sad_epu8(counters, zero);
        return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    while (i + 16 <= count) {
        __m128i even = zero, odd = zero, control = zero;
        for (int blocks = 0; blocks < 255 && i + 16 <= count; ++blocks, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i zeros = _mm_cmpeq_epi8(block, zero);
            // 1..8 and 14..31: unsigned bounds through min and max.
            const __m128i up_to_8 = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(8)), block);
            const __m128i from_14 = _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8(14)), block);
            const __m128i up_to_31 = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(31)), block);
            const __m128i controls_here =
                _mm_andnot_si128(zeros, _mm_or_si128(up_to_8, _mm_and_si128(from_14, up_to_31)));
            // A mask byte is -1: subtracting it counts one.
            even = _mm_sub_epi8(even, _mm_and_si128(zeros, low_bytes));
            odd = _mm_sub_epi8(odd, _mm_andnot_si128(low_bytes, zeros));
            control = _mm_sub_epi8(control, controls_here);
        }
        even_zeros += sum(even);
        odd_zeros += sum(odd);
        controls += sum(control);
    }
#endif
    for (; i < count; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            ++(i % 2 == 0 ? even_zeros : odd_zeros);
        } else if (byte < 9 || (byte >= 14 && byte <= 31)) {
            ++controls;
        }
    }
    const size_t enough = std::max<size_t>(4, count / 8);
    if (odd_zeros >= enough && odd_zeros >= 4 * even_zeros) return DetectedEncoding::Utf16Le;
    if (even_zeros >= enough && even_zeros >= 4 * odd_zeros) return DetectedEncoding::Utf16Be;
    if (even_zeros + odd_zeros >= std::max<size_t>(8, count / 10)) return DetectedEncoding::Binary;
    if (5 * controls > count) return DetectedEncoding::Binary;
    return DetectedEncoding::Text;
}

namespace {

// The length of the sequence a lead byte begins, 0 for any other byte.
size_t utf8_sequence_length(unsigned char byte) {
    if ((byte & 0xE0) == 0xC0) return 2;
    if ((byte & 0xF0) == 0xE0) return 3;
    if ((byte & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

size_t utf8_incomplete_tail(const unsigned char* bytes, size_t count) {
    if (count == 0) return 0;
    size_t continuations = 0;
    while (continuations < 3 && continuations < count &&
           (bytes[count - 1 - continuations] & 0xC0) == 0x80)
        ++continuations;
    if (continuations == 0) return utf8_sequence_length(bytes[count - 1]) != 0 ? 1 : 0;
    if (continuations == count) return count;
    const size_t needed = utf8_sequence_length(bytes[count - 1 - continuations]);
    const size_t present = continuations + 1;
    return needed != 0 && present < needed ? present : 0;
}

bool all_ascii(const unsigned char* bytes, size_t count) {
    size_t i = 0;
#ifdef KAVO_DECODE_SSE2
    for (; i + 64 <= count; i += 64) {
        const auto block = [&](size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + at));
        };
        const __m128i any =
            _mm_or_si128(_mm_or_si128(block(0), block(16)), _mm_or_si128(block(32), block(48)));
        if (_mm_movemask_epi8(any) != 0) return false;
    }
#endif
    for (; i < count; ++i)
        if (bytes[i] >= 0x80) return false;
    return true;
}

bool widen_ascii(const unsigned char* bytes, size_t count, char16_t* out) {
    size_t i = 0;
#ifdef KAVO_DECODE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(block) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < count; ++i) {
        if (bytes[i] >= 0x80) return false;
        out[i] = bytes[i];
    }
    return true;
}

bool ansi_keeps_ascii() {
    static const bool keeps = [] {
        char ascii[0x80];
        char16_t units[0x80];
        for (int b = 0; b < 0x80; ++b) ascii[b] = static_cast<char>(b);
        if (os::multi_byte_to_wide_char(os::code_page::acp, 0, ascii, 0x80, units, 0x80) != 0x80)
            return false;
        for (int b = 0; b < 0x80; ++b)
            if (units[b] != b) return false;
        for (int b = 0x80; b < 0x100; ++b) {
            const char pair[2] = {static_cast<char>(b), 'A'};
            char16_t out[2];
            if (os::multi_byte_to_wide_char(os::code_page::acp, 0, pair, 2, out, 2) != 2 ||
                out[0] < 0x80 || out[1] != u'A')
                return false;
        }
        return true;
    }();
    return keeps;
}

size_t decode_bytes(const unsigned char* bytes, size_t count, uint32_t code_page, char16_t* out) {
    if (count == 0 || count > INT_MAX) return 0;
    // The common case, widened directly with the same result.
    if (widen_ascii(bytes, count, out)) return count;
    const int length = static_cast<int>(count);
    const int written = os::multi_byte_to_wide_char(
        code_page, 0, reinterpret_cast<const char*>(bytes), length, out, length);
    return written > 0 ? static_cast<size_t>(written) : 0;
}

}  // namespace kavo

#include "folded_needle.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVO_NEEDLE_SSE2 1
#endif

#include <bit>

#include "../../os/case_fold.h"

namespace kavo {

FoldedNeedle::FoldedNeedle(std::u16string_view lowered)
    : needle_(lowered), fold_(os::lower_case_table()) {
    if (needle_.empty()) return;
    first_ = variants_of(needle_.front());
    last_ = variants_of(needle_.back());
}

FoldedNeedle::Variants FoldedNeedle::variants_of(char16_t lowered_unit) {
    const char16_t* fold = os::lower_case_table();
    Variants out;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        if (fold[unit] != lowered_unit) continue;
        if (out.count == kMaxVariants) {
            out.count = kMaxVariants + 1;
            break;
        }
        out.units[out.count++] = static_cast<char16_t>(unit);
    }
    return out;
}

bool FoldedNeedle::matches_at(const char16_t* text) const {
    for (size_t j = 0; j < needle_.size(); ++j)
        if (fold_[text[j]] != needle_[j]) return false;
    return true;
}

bool FoldedNeedle::found_scalar(const char16_t* text, size_t starts) const {
    const char16_t first = needle_.front();
    for (size_t i = 0; i < starts; ++i)
        if (fold_[text[i]] == first && matches_at(text + i)) return true;
    return false;
}

bool FoldedNeedle::found_in(std::u16string_view text) const {
    const size_t k = needle_.size();
    if (k == 0) return true;
    if (text.size() < k) return false;
    const size_t starts = text.size() - k + 1;
    const char16_t* data = text.data();
    size_t i = 0;
#ifdef KAVO_NEEDLE_SSE2
    // Eight start positions at a time: a candidate needs both its first and its last unit to
    // fold to the needle's; only candidates are compared in full.
    if (first_.count <= kMaxVariants && last_.count <= kMaxVariants && starts >= 8) {
        __m128i first[kMaxVariants], last[kMaxVariants];
        for (int v = 0; v < first_.count; ++v)
            first[v] = _mm_set1_epi16(static_cast<short>(first_.units[v]));
        for (int v = 0; v < last_.count; ++v)
            last[v] = _mm_set1_epi16(static_cast<short>(last_.units[v]));
        for (; i + 8 <= starts; i += 8) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
            __m128i hit_head = _mm_cmpeq_epi16(head, first[0]);
            for (int v = 1; v < first_.count; ++v)
                hit_head = _mm_or_si128(hit_head, _mm_cmpeq_epi16(head, first[v]));
            __m128i hit_tail = _mm_cmpeq_epi16(tail, last[0]);
            for (int v = 1; v < last_.count; ++v)
                hit_tail = _mm_or_si128(hit_tail, _mm_cmpeq_epi16(tail, last[v]));
            unsigned mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hit_head, hit_tail)));
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
                if (matches_at(data + i + bit / 2)) return true;
                mask &= ~(3u << bit);
            }
        }
    }
#endif
    return found_scalar(data + i, starts - i);
}

}  // namespace kavo

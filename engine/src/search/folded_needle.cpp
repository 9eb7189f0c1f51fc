#include "folded_needle.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVO_NEEDLE_SSE2 1
#endif

#include <bit>
#include <string_view>

#include "../../os/case_fold.h"

namespace kavo {
namespace {

// How common a lower-cased unit is in paths and text, higher for more common: a rough order of
// English letters, with separators, blanks and digits above them. Only the order matters.
int commonness(char16_t unit) {
    static constexpr std::string_view kLetters = "zqjxkvbywgpfmucdlhrsnioate";
    if (unit >= 0x80) return 1;
    const char c = static_cast<char>(unit);
    const size_t letter = kLetters.find(c);
    if (letter != std::string_view::npos) return 10 + static_cast<int>(letter);
    if (c == ' ' || c == '\\' || c == '/' || c == '.' || c == '_' || c == '\n') return 40;
    if (c >= '0' && c <= '9') return 20;
    return 5;
}

}  // namespace

FoldedNeedle::FoldedNeedle(std::u16string_view lowered)
    : needle_(lowered), fold_(os::lower_case_table()) {
    if (needle_.empty()) return;
    // The rarest unit, then the rarest other unit at another position (the last one when the
    // needle repeats one unit).
    for (size_t j = 1; j < needle_.size(); ++j)
        if (commonness(needle_[j]) < commonness(needle_[anchor_a_])) anchor_a_ = j;
    anchor_b_ = anchor_a_ == needle_.size() - 1 ? 0 : needle_.size() - 1;
    for (size_t j = 0; j < needle_.size(); ++j) {
        if (j == anchor_a_ || needle_[j] == needle_[anchor_a_]) continue;
        if (needle_[anchor_b_] == needle_[anchor_a_] ||
            commonness(needle_[j]) < commonness(needle_[anchor_b_]))
            anchor_b_ = j;
    }
    variants_a_ = variants_of(needle_[anchor_a_]);
    variants_b_ = variants_of(needle_[anchor_b_]);
    for (const char16_t unit : needle_) ascii_ = ascii_ && variants_of(unit, 0x80).count > 0;
    ascii_a_ = variants_of(needle_[anchor_a_], 0x80);
    ascii_b_ = variants_of(needle_[anchor_b_], 0x80);
}

FoldedNeedle::Variants FoldedNeedle::variants_of(char16_t lowered_unit, unsigned end) {
    const char16_t* fold = os::lower_case_table();
    Variants out;
    for (unsigned unit = 0; unit < end; ++unit) {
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

size_t FoldedNeedle::find_in(std::u16string_view text, size_t from) const {
    const size_t k = needle_.size();
    if (k == 0) return from <= text.size() ? from : npos;
    if (text.size() < k || from > text.size() - k) return npos;
    const size_t starts = text.size() - k + 1;
    const char16_t* data = text.data();
    size_t i = from;
#ifdef KAVO_NEEDLE_SSE2
    // Eight start positions at a time: a candidate needs the units at both anchors to fold to
    // the needle's; only candidates are compared in full. Both loads stay within the text, as
    // every anchor lies within the needle.
    if (variants_a_.count <= kMaxVariants && variants_b_.count <= kMaxVariants && starts - i >= 8) {
        __m128i units_a[kMaxVariants], units_b[kMaxVariants];
        for (int v = 0; v < variants_a_.count; ++v)
            units_a[v] = _mm_set1_epi16(static_cast<short>(variants_a_.units[v]));
        for (int v = 0; v < variants_b_.count; ++v)
            units_b[v] = _mm_set1_epi16(static_cast<short>(variants_b_.units[v]));
        const auto candidates = [&](size_t at) {
            const __m128i at_a =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + anchor_a_));
            const __m128i at_b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + anchor_b_));
            __m128i hit_a = _mm_cmpeq_epi16(at_a, units_a[0]);
            for (int v = 1; v < variants_a_.count; ++v)
                hit_a = _mm_or_si128(hit_a, _mm_cmpeq_epi16(at_a, units_a[v]));
            __m128i hit_b = _mm_cmpeq_epi16(at_b, units_b[0]);
            for (int v = 1; v < variants_b_.count; ++v)
                hit_b = _mm_or_si128(hit_b, _mm_cmpeq_epi16(at_b, units_b[v]));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hit_a, hit_b)));
        };
        const auto first_match = [&](size_t at, unsigned mask) {
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
                if (matches_at(data + at + bit / 2)) return at + bit / 2;
                mask &= ~(3u << bit);
            }
            return npos;
        };
        for (; i + 8 <= starts; i += 8) {
            const unsigned mask = candidates(i);
            if (mask == 0) continue;
            if (const size_t found = first_match(i, mask); found != npos) return found;
        }
        // The last starts in one more block that ends at the last start; those already seen
        // are masked off.
        if (i < starts) {
            const size_t at = starts - 8;
            const unsigned mask = candidates(at) & (0xFFFFu << (2 * (i - at)));
            return mask == 0 ? npos : first_match(at, mask);
        }
        return npos;
    }
#endif
    const char16_t anchor = needle_[anchor_a_];
    for (; i < starts; ++i)
        if (fold_[data[i + anchor_a_]] == anchor && matches_at(data + i)) return i;
    return npos;
}

bool FoldedNeedle::found_in_ascii(const unsigned char* text, size_t size) const {
    const size_t k = needle_.size();
    if (k == 0) return true;
    if (!ascii_ || size < k) return false;
    const size_t starts = size - k + 1;
    const auto matches_at = [&](const unsigned char* at) {
        for (size_t j = 0; j < k; ++j)
            if (fold_[at[j]] != needle_[j]) return false;
        return true;
    };
    size_t i = 0;
#ifdef KAVO_NEEDLE_SSE2
    // As in find_in, sixteen start positions at a time.
    if (ascii_a_.count <= kMaxVariants && ascii_b_.count <= kMaxVariants && starts >= 16) {
        __m128i units_a[kMaxVariants], units_b[kMaxVariants];
        for (int v = 0; v < ascii_a_.count; ++v)
            units_a[v] = _mm_set1_epi8(static_cast<char>(ascii_a_.units[v]));
        for (int v = 0; v < ascii_b_.count; ++v)
            units_b[v] = _mm_set1_epi8(static_cast<char>(ascii_b_.units[v]));
        const auto candidates = [&](size_t at) {
            const __m128i at_a =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + anchor_a_));
            const __m128i at_b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + anchor_b_));
            __m128i hit_a = _mm_cmpeq_epi8(at_a, units_a[0]);
            for (int v = 1; v < ascii_a_.count; ++v)
                hit_a = _mm_or_si128(hit_a, _mm_cmpeq_epi8(at_a, units_a[v]));
            __m128i hit_b = _mm_cmpeq_epi8(at_b, units_b[0]);
            for (int v = 1; v < ascii_b_.count; ++v)
                hit_b = _mm_or_si128(hit_b, _mm_cmpeq_epi8(at_b, units_b[v]));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hit_a, hit_b)));
        };
        const auto any_match = [&](size_t at, unsigned mask) {
            for (; mask != 0; mask &= mask - 1)
                if (matches_at(text + at + static_cast<unsigned>(std::countr_zero(mask))))
                    return true;
            return false;
        };
        for (; i + 16 <= starts; i += 16)
            if (const unsigned mask = candidates(i); mask != 0 && any_match(i, mask)) return true;
        if (i == starts) return false;
        const size_t at = starts - 16;
        return any_match(at, candidates(at) & (0xFFFFu << (i - at)));
    }
#endif
    const char16_t anchor = needle_[anchor_a_];
    for (; i < starts; ++i)
        if (fold_[text[i + anchor_a_]] == anchor && matches_at(text + i)) return true;
    return false;
}

}  // namespace kavo

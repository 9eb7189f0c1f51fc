#include "folded_needle.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVO_NEEDLE_SSE2 1
#endif
#if defined(KAVO_NEEDLE_SSE2) && defined(__GNUC__)
#include <immintrin.h>
#define KAVO_NEEDLE_AVX2 1
#endif

#include <array>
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

// The ASCII units that some unit above 0x7F folds to (KELVIN SIGN to k, and the like).
const std::array<bool, 0x80>& folded_from_above_ascii() {
    static const std::array<bool, 0x80> targets = [] {
        std::array<bool, 0x80> out{};
        const char16_t* fold = os::lower_case_table();
        for (unsigned unit = 0x80; unit < 0x10000; ++unit)
            if (fold[unit] < 0x80) out[fold[unit]] = true;
        return out;
    }();
    return targets;
}

#ifdef KAVO_NEEDLE_AVX2
bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The SSE2 block search of find_units on 32 bytes at a time, for the processors that have AVX2:
// from `at` while whole blocks of start positions remain, it answers the first match, or npos
// with `at` at the first start it has not looked at. Without lambdas, which would not carry the
// target over.
template <typename Unit, typename Matches>
__attribute__((target("avx2"))) size_t find_blocks_avx2(const Unit* text, size_t& at, size_t starts,
                                                        size_t anchor_a, const char16_t* units_a,
                                                        int count_a, char16_t bit_a,
                                                        size_t anchor_b, const char16_t* units_b,
                                                        int count_b, char16_t bit_b,
                                                        Matches matches_at) {
    constexpr size_t kLanes = 32 / sizeof(Unit);
    const __m256i wide_bit_a = sizeof(Unit) == 1 ? _mm256_set1_epi8(static_cast<char>(bit_a))
                                                 : _mm256_set1_epi16(static_cast<short>(bit_a));
    const __m256i wide_bit_b = sizeof(Unit) == 1 ? _mm256_set1_epi8(static_cast<char>(bit_b))
                                                 : _mm256_set1_epi16(static_cast<short>(bit_b));
    __m256i wide_a[4], wide_b[4];
    for (int v = 0; v < count_a; ++v)
        wide_a[v] = sizeof(Unit) == 1 ? _mm256_set1_epi8(static_cast<char>(units_a[v]))
                                      : _mm256_set1_epi16(static_cast<short>(units_a[v]));
    for (int v = 0; v < count_b; ++v)
        wide_b[v] = sizeof(Unit) == 1 ? _mm256_set1_epi8(static_cast<char>(units_b[v]))
                                      : _mm256_set1_epi16(static_cast<short>(units_b[v]));
    for (; at + kLanes <= starts; at += kLanes) {
        __m256i loaded_a =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + anchor_a));
        __m256i loaded_b =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + anchor_b));
        if (bit_a != 0) loaded_a = _mm256_or_si256(loaded_a, wide_bit_a);
        if (bit_b != 0) loaded_b = _mm256_or_si256(loaded_b, wide_bit_b);
        __m256i hit_a = _mm256_setzero_si256(), hit_b = _mm256_setzero_si256();
        for (int v = 0; v < count_a; ++v)
            hit_a =
                _mm256_or_si256(hit_a, sizeof(Unit) == 1 ? _mm256_cmpeq_epi8(loaded_a, wide_a[v])
                                                         : _mm256_cmpeq_epi16(loaded_a, wide_a[v]));
        for (int v = 0; v < count_b; ++v)
            hit_b =
                _mm256_or_si256(hit_b, sizeof(Unit) == 1 ? _mm256_cmpeq_epi8(loaded_b, wide_b[v])
                                                         : _mm256_cmpeq_epi16(loaded_b, wide_b[v]));
        // One bit a byte: sizeof(Unit) bits a start position.
        uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hit_a, hit_b)));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
            const size_t start = at + bit / sizeof(Unit);
            if (matches_at(start)) return start;
            mask &= ~(((uint32_t{1} << sizeof(Unit)) - 1) << bit);
        }
    }
    return FoldedNeedle::npos;
}
#endif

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
    for (const char16_t unit : needle_) {
        ascii_ = ascii_ && variants_of(unit, 0x80).count > 0;
        only_ascii_folds_ = only_ascii_folds_ && unit < 0x80 && !folded_from_above_ascii()[unit];
    }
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
    const char16_t differ = static_cast<char16_t>(out.units[0] ^ out.units[1]);
    if (out.count == 2 && std::has_single_bit(static_cast<unsigned>(differ))) {
        out.units[0] |= differ;
        out.count = 1;
        out.bit = differ;
    }
    return out;
}

size_t FoldedNeedle::find_in(std::u16string_view text, size_t from) const {
    return find_units(text.data(), text.size(), from, variants_a_, variants_b_);
}

bool FoldedNeedle::found_in_ascii(const unsigned char* text, size_t size) const {
    if (needle_.empty()) return true;
    return ascii_ && find_units(text, size, 0, ascii_a_, ascii_b_) != npos;
}

template <typename Unit>
size_t FoldedNeedle::find_units(const Unit* text, size_t size, size_t from, const Variants& at_a,
                                const Variants& at_b) const {
    const size_t k = needle_.size();
    if (k == 0) return from <= size ? from : npos;
    if (size < k || from > size - k) return npos;
    const size_t starts = size - k + 1;
    const auto matches_at = [&](size_t at) {
        for (size_t j = 0; j < k; ++j)
            if (fold_[text[at + j]] != needle_[j]) return false;
        return true;
    };
    size_t i = from;
#ifdef KAVO_NEEDLE_SSE2
    // A block of start positions at a time: a candidate needs the units at both anchors to fold
    // to the needle's; only candidates are compared in full. Both loads stay within the text, as
    // every anchor lies within the needle.
    constexpr size_t kLanes = 16 / sizeof(Unit);
    if (at_a.count <= kMaxVariants && at_b.count <= kMaxVariants && starts - i >= kLanes) {
        const auto broadcast = [](char16_t unit) {
            if constexpr (sizeof(Unit) == 1)
                return _mm_set1_epi8(static_cast<char>(unit));
            else
                return _mm_set1_epi16(static_cast<short>(unit));
        };
        const auto equal = [](__m128i x, __m128i y) {
            if constexpr (sizeof(Unit) == 1)
                return _mm_cmpeq_epi8(x, y);
            else
                return _mm_cmpeq_epi16(x, y);
        };
        __m128i units_a[kMaxVariants], units_b[kMaxVariants];
        for (int v = 0; v < at_a.count; ++v) units_a[v] = broadcast(at_a.units[v]);
        for (int v = 0; v < at_b.count; ++v) units_b[v] = broadcast(at_b.units[v]);
        const __m128i bit_a = broadcast(at_a.bit), bit_b = broadcast(at_b.bit);
        const auto anchor_hits = [&](size_t at, size_t anchor, const Variants& variants,
                                     const __m128i* units, __m128i bit) {
            __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + anchor));
            if (variants.bit != 0) loaded = _mm_or_si128(loaded, bit);
            __m128i hit = equal(loaded, units[0]);
            for (int v = 1; v < variants.count; ++v)
                hit = _mm_or_si128(hit, equal(loaded, units[v]));
            return hit;
        };
        // One bit a byte: sizeof(Unit) bits a start position.
        const auto candidates = [&](size_t at) {
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(anchor_hits(at, anchor_a_, at_a, units_a, bit_a),
                                                anchor_hits(at, anchor_b_, at_b, units_b, bit_b))));
        };
        const auto first_match = [&](size_t at, unsigned mask) {
            for (; mask != 0;) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
                if (matches_at(at + bit / sizeof(Unit))) return at + bit / sizeof(Unit);
                mask &= ~(((1u << sizeof(Unit)) - 1) << bit);
            }
            return npos;
        };
#ifdef KAVO_NEEDLE_AVX2
        if (has_avx2()) {
            const size_t found =
                find_blocks_avx2(text, i, starts, anchor_a_, at_a.units, at_a.count, at_a.bit,
                                 anchor_b_, at_b.units, at_b.count, at_b.bit, matches_at);
            if (found != npos) return found;
        }
#endif
        for (; i + kLanes <= starts; i += kLanes) {
            const unsigned mask = candidates(i);
            if (mask == 0) continue;
            if (const size_t found = first_match(i, mask); found != npos) return found;
        }
        // The last starts in one more block that ends at the last start; those already seen
        // are masked off.
        if (i == starts) return npos;
        const size_t at = starts - kLanes;
        return first_match(at, candidates(at) & (0xFFFFu << (sizeof(Unit) * (i - at))));
    }
#endif
    const char16_t anchor = needle_[anchor_a_];
    for (; i < starts; ++i)
        if (fold_[text[i + anchor_a_]] == anchor && matches_at(i)) return i;
    return npos;
}

}  // namespace kavo

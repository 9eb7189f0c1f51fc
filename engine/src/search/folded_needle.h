// A lower-cased needle prepared for case-insensitive substring search over raw UTF-16 text:
// a text unit u matches needle unit n when the engine's fold of u equals n.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavo {

class FoldedNeedle {
public:
    FoldedNeedle() : FoldedNeedle(std::u16string_view{}) {}
    // `lowered` is already lower-cased with to_lower_in_place.
    explicit FoldedNeedle(std::u16string_view lowered);

    bool empty() const { return needle_.empty(); }
    size_t size() const { return needle_.size(); }
    const std::u16string& text() const { return needle_; }

    static constexpr size_t npos = std::u16string_view::npos;

    // True when the lower-cased text contains the needle as one run; an empty needle is found
    // everywhere.
    bool found_in(std::u16string_view text) const { return find_in(text, 0) != npos; }
    // The first position at or after `from` where the lower-cased text holds the needle, or npos.
    size_t find_in(std::u16string_view text, size_t from) const;
    // found_in for a text of ASCII bytes, each one unit, searched without widening it.
    bool found_in_ascii(const unsigned char* text, size_t size) const;
    // True when every needle unit is ASCII and no other unit folds to one: found_in_ascii then
    // also answers for bytes above 0x7F, which can only stand for units that do not match.
    bool only_ascii_folds() const { return only_ascii_folds_; }

private:
    // The units whose fold is one needle unit; more than kMaxVariants sends the search to the
    // scalar loop.
    static constexpr int kMaxVariants = 4;
    struct Variants {
        char16_t units[kMaxVariants] = {};
        int count = 0;
        // When set, the one unit stands for itself and the unit that differs from it in this bit
        // alone (the two cases of a letter): a text unit with the bit set is compared to it.
        char16_t bit = 0;
    };
    // Among the units below `end`, two cases of a letter as one unit and a bit.
    static Variants variants_of(char16_t lowered_unit, unsigned end = 0x10000);

    // The search over units of either width (ASCII bytes or UTF-16), with the anchors'
    // variants among them.
    template <typename Unit>
    size_t find_units(const Unit* text, size_t size, size_t from, const Variants& at_a,
                      const Variants& at_b) const;

    std::u16string needle_;
    const char16_t* fold_;
    // Two needle positions whose units are expected to be rare in text: a start position is a
    // candidate only when the text units at both fold to the needle's.
    size_t anchor_a_ = 0, anchor_b_ = 0;
    Variants variants_a_, variants_b_;
    // The same among ASCII units; `ascii_` when every needle unit is the fold of one of them.
    bool ascii_ = true;
    bool only_ascii_folds_ = true;
    Variants ascii_a_, ascii_b_;
};

}  // namespace kavo

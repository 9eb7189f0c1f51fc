// Where the records of an array land when some of them are dropped and the rest close up in
// order: one bit per position and a running count of dropped positions per 64, so that the new
// position of any record is found in constant time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavo {

class PositionShift {
public:
    PositionShift(size_t count, const std::vector<uint32_t>& dropped)
        : bits_((count + 63) / 64, 0), before_(bits_.size() + 1, 0) {
        for (const uint32_t position : dropped)
            bits_[position / 64] |= uint64_t{1} << (position % 64);
        for (size_t word = 0; word < bits_.size(); ++word)
            before_[word + 1] = before_[word] + static_cast<uint32_t>(std::popcount(bits_[word]));
    }

    bool dropped(size_t position) const { return (bits_[position / 64] >> (position % 64)) & 1; }
    // The new position of a kept record.
    uint32_t operator()(size_t position) const {
        const uint64_t below = bits_[position / 64] & ((uint64_t{1} << (position % 64)) - 1);
        return static_cast<uint32_t>(position - before_[position / 64] -
                                     static_cast<uint32_t>(std::popcount(below)));
    }

private:
    std::vector<uint64_t> bits_;
    std::vector<uint32_t> before_;
};

}  // namespace kavo

// The practical limit of a name search: one contiguous lower-cased buffer cut into `threads`
// slices, each searched with the standard find on a thread started for it.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kavo::bench {

inline size_t bare_scan(const std::u16string& buffer, const std::u16string& needle,
                        unsigned threads) {
    std::vector<std::thread> pool;
    std::atomic<size_t> found{0};
    const size_t slice = buffer.size() / threads + 1;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            const size_t begin = std::min(buffer.size(), t * slice);
            const size_t end = std::min(buffer.size(), begin + slice + needle.size());
            const std::u16string_view view(buffer.data() + begin, end - begin);
            size_t n = 0;
            for (size_t at = view.find(needle); at != view.npos; at = view.find(needle, at + 1))
                ++n;
            found += n;
        });
    for (std::thread& thread : pool) thread.join();
    return found;
}

}  // namespace kavo::bench

#include "content_search.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "../core/state.h"
#include "content_decoding.h"
#include "text_stream.h"

namespace kavo {
namespace {

// A pass's read buffer, made on the thread's first use and kept for the thread's life. The UTF-8
// pass reads behind up to three carried bytes, hence the spare room.
template <int Pass>
unsigned char* read_buffer() {
    thread_local const std::unique_ptr<unsigned char[]> buffer(
        new unsigned char[kContentChunk + 4]);
    return buffer.get();
}

std::vector<char16_t>& decoded_storage() {
    thread_local std::vector<char16_t> storage;
    return storage;
}

class HandleCloser {
public:
    explicit HandleCloser(os::Handle handle) : handle_(handle) {}
    ~HandleCloser() { os::close_handle(handle_); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    os::Handle handle_;
};

// The detection looks at the first 4096 bytes, but the head is read larger: most text files end
// within it, so that one read takes in the whole file. It is read into the UTF-8 pass's buffer,
// which then searches it where it lies.
constexpr uint32_t kDetectedBytes = 4096;
constexpr uint32_t kHeadBytes = 16384;

bool search_detected(ContentReader& file, const FoldedNeedle& needle, const ContentStop& stop) {
    unsigned char* head = read_buffer<2>();
    uint32_t count = 0;
    if (!file.read_head(head, kHeadBytes, count) || stop.now()) return false;
    switch (detect_content_encoding(head, std::min(count, kDetectedBytes))) {
        case DetectedEncoding::Utf16Le: return search_utf16_content(file, needle, false, stop);
        case DetectedEncoding::Utf16Be: return search_utf16_content(file, needle, true, stop);
        case DetectedEncoding::Binary: return false;
        case DetectedEncoding::Text: break;
    }
    // A file of ASCII bytes alone reads as the same text in the ANSI code page: no second pass.
    // Nor for a needle that the UTF-8 pass sought in the bytes as they are, where the ANSI code
    // page would give the same answer.
    const bool same_in_ansi = needle.only_ascii_folds() && ansi_keeps_ascii();
    bool ascii_only = false;
    if (search_utf8_content(file, needle, stop, same_in_ansi ? nullptr : &ascii_only)) return true;
    return !same_in_ansi && !ascii_only && search_ansi_content(file, needle, stop);
}

}  // namespace

bool ContentStop::now() const {
    return superseded(search_generation, generation) ||
           (stop != nullptr && stop->load(std::memory_order_relaxed));
}

bool ContentReader::read_head(unsigned char* bytes, uint32_t count, uint32_t& read) {
    read = 0;
    if (!os::read_file(file_, bytes, count, &read)) return false;
    head_ = bytes;
    head_count_ = read;
    head_is_file_ = read < count;
    position_ = read;
    return true;
}

bool ContentReader::rewind() {
    at_end_ = false;
    if (head_ != nullptr && (head_is_file_ || position_ == head_count_)) {
        at_head_ = true;
        return true;
    }
    at_head_ = false;
    if (!os::set_file_pointer_ex(file_, 0, nullptr, os::seek::begin)) return false;
    position_ = 0;
    return true;
}

bool ContentReader::read(unsigned char* buffer, uint32_t size, uint32_t& count) {
    count = 0;
    if (at_end_) return true;
    uint32_t start = 0;
    if (at_head_) {
        at_head_ = false;
        start = head_count_;
        // A head read into this very buffer is handed out where it lies, and from then on the
        // pass may overwrite it: a later rewind reads the file again.
        if (buffer == head_)
            head_ = nullptr;
        else
            std::copy(head_, head_ + head_count_, buffer);
        if (head_is_file_) {
            at_end_ = true;
            count = head_count_;
            return true;
        }
    }
    uint32_t more = 0;
    const bool ok = os::read_file(file_, buffer + start, size - start, &more);
    position_ += more;
    count = start + more;
    // A read answers the whole request unless the file ends first: no read to learn it again.
    at_end_ = ok && more < size - start;
    return ok;
}

bool search_ansi_content(ContentReader& file, const FoldedNeedle& needle, const ContentStop& stop) {
    if (!file.rewind()) return false;
    unsigned char* bytes = read_buffer<0>();
    TextStream stream(needle, decoded_storage());
    const bool raw = needle.only_ascii_folds() && ansi_keeps_ascii();
    while (true) {
        if (stop.now()) return false;
        uint32_t count = 0;
        if (!file.read(bytes, kContentChunk, count) || count == 0) return false;
        if (raw || all_ascii(bytes, count)) {
            if (stream.match_ascii(bytes, count)) return true;
            continue;
        }
        const size_t units =
            decode_bytes(bytes, count, os::code_page::acp, stream.chunk_buffer(count));
        if (stream.match(units)) return true;
    }
}

bool search_utf16_content(ContentReader& file, const FoldedNeedle& needle, bool big_endian,
                          const ContentStop& stop) {
    if (!file.rewind()) return false;
    unsigned char* bytes = read_buffer<1>();
    TextStream stream(needle, decoded_storage());
    bool carrying = false;
    unsigned char carried = 0;
    bool first_chunk = true;
    const auto unit = [big_endian](unsigned char b0, unsigned char b1) {
        return static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : b0 | (b1 << 8));
    };
    while (true) {
        if (stop.now()) return false;
        uint32_t count = 0;
        if (!file.read(bytes, kContentChunk, count) || count == 0) return false;
        char16_t* out = stream.chunk_buffer(count / 2 + 1);
        size_t units = 0, i = 0;
        if (carrying) {
            out[units++] = unit(carried, bytes[0]);
            i = 1;
        }
        for (; i + 1 < count; i += 2) out[units++] = unit(bytes[i], bytes[i + 1]);
        carrying = i < count;
        if (carrying) carried = bytes[i];
        if (stream.match(units, first_chunk)) return true;
        first_chunk = false;
    }
}

bool search_utf8_content(ContentReader& file, const FoldedNeedle& needle, const ContentStop& stop,
                         bool* ascii_only) {
    if (ascii_only != nullptr) *ascii_only = false;
    if (!file.rewind()) return false;
    bool ascii = true;
    unsigned char* bytes = read_buffer<2>();
    TextStream stream(needle, decoded_storage());
    size_t carried = 0;  // incomplete sequence bytes at the front of the buffer
    bool searched = false;
    while (true) {
        if (stop.now()) return false;
        uint32_t count = 0;
        if (!file.read(bytes + carried, kContentChunk, count)) return false;
        if (count == 0) {
            if (carried == 0) {
                if (ascii_only != nullptr) *ascii_only = ascii;
                return false;
            }
            // The file ends inside a sequence: its bytes decode to replacement characters.
            const size_t units =
                decode_bytes(bytes, carried, os::code_page::utf8, stream.chunk_buffer(carried));
            return stream.match(units, !searched);
        }
        const size_t total = carried + count;
        // Such a needle is found in the bytes themselves: every sequence that is not ASCII
        // decodes to units it does not hold, and none takes in an ASCII byte after it.
        const bool raw = needle.only_ascii_folds();
        const size_t tail = raw ? 0 : utf8_incomplete_tail(bytes, total);
        const size_t complete = total - tail;
        // An incomplete sequence or carried bytes are never ASCII. A raw search looks only to
        // answer ascii_only.
        const bool ascii_chunk = tail == 0 && carried == 0 && (!raw || ascii_only != nullptr) &&
                                 all_ascii(bytes, complete);
        ascii = ascii && ascii_chunk;
        if (ascii_chunk || raw ? stream.match_ascii(bytes, complete)
                               : stream.match(decode_bytes(bytes, complete, os::code_page::utf8,
                                                           stream.chunk_buffer(complete)),
                                              !searched))
            return true;
        searched = true;
        std::copy(bytes + complete, bytes + total, bytes);
        carried = tail;
    }
}

bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     uint64_t generation) {
    return content_matches(path, needle, mode, ContentStop{generation});
}

bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     const ContentStop& stop) {
    if (needle.empty()) return true;
    if (stop.now()) return false;
    const os::Handle file = os::create_file(path, os::access::generic_read, os::share::all,
                                            os::disposition::open_existing,
                                            os::flag::sequential_scan | os::flag::attribute_normal);
    if (file == os::invalid_handle()) return false;
    const HandleCloser closer(file);
    ContentReader reader(file);
    switch (mode) {
        case ContentMode::Ansi: return search_ansi_content(reader, needle, stop);
        case ContentMode::Utf8: return search_utf8_content(reader, needle, stop);
        case ContentMode::Utf16Le: return search_utf16_content(reader, needle, false, stop);
        case ContentMode::Utf16Be: return search_utf16_content(reader, needle, true, stop);
        case ContentMode::Detect: return search_detected(reader, needle, stop);
        case ContentMode::None: break;
    }
    return false;
}

}  // namespace kavo

#include "content_search.h"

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

bool rewind(os::Handle file) { return os::set_file_pointer_ex(file, 0, nullptr, os::seek::begin); }

bool is_superseded(uint64_t generation) { return superseded(search_generation, generation); }

class HandleCloser {
public:
    explicit HandleCloser(os::Handle handle) : handle_(handle) {}
    ~HandleCloser() { os::close_handle(handle_); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    os::Handle handle_;
};

bool search_detected(os::Handle file, const FoldedNeedle& needle, uint64_t generation) {
    unsigned char head[4096];
    uint32_t count = 0;
    if (!os::read_file(file, head, sizeof head, &count) || is_superseded(generation)) return false;
    switch (detect_content_encoding(head, count)) {
        case DetectedEncoding::Utf16Le:
            return search_utf16_content(file, needle, false, generation);
        case DetectedEncoding::Utf16Be: return search_utf16_content(file, needle, true, generation);
        case DetectedEncoding::Binary: return false;
        case DetectedEncoding::Text: break;
    }
    // A file of ASCII bytes alone reads as the same text in the ANSI code page: no second pass.
    bool ascii_only = false;
    if (search_utf8_content(file, needle, generation, &ascii_only)) return true;
    return !ascii_only && search_ansi_content(file, needle, generation);
}

}  // namespace

bool search_ansi_content(os::Handle file, const FoldedNeedle& needle, uint64_t generation) {
    if (!rewind(file)) return false;
    unsigned char* bytes = read_buffer<0>();
    TextStream stream(needle, decoded_storage());
    while (true) {
        if (is_superseded(generation)) return false;
        uint32_t count = 0;
        if (!os::read_file(file, bytes, kContentChunk, &count) || count == 0) return false;
        const size_t units =
            decode_bytes(bytes, count, os::code_page::acp, stream.chunk_buffer(count));
        if (stream.match(units)) return true;
    }
}

bool search_utf16_content(os::Handle file, const FoldedNeedle& needle, bool big_endian,
                          uint64_t generation) {
    if (!rewind(file)) return false;
    unsigned char* bytes = read_buffer<1>();
    TextStream stream(needle, decoded_storage());
    bool carrying = false;
    unsigned char carried = 0;
    bool first_chunk = true;
    const auto unit = [big_endian](unsigned char b0, unsigned char b1) {
        return static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : b0 | (b1 << 8));
    };
    while (true) {
        if (is_superseded(generation)) return false;
        uint32_t count = 0;
        if (!os::read_file(file, bytes, kContentChunk, &count) || count == 0) return false;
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

bool search_utf8_content(os::Handle file, const FoldedNeedle& needle, uint64_t generation,
                         bool* ascii_only) {
    if (ascii_only != nullptr) *ascii_only = false;
    if (!rewind(file)) return false;
    bool ascii = true;
    unsigned char* bytes = read_buffer<2>();
    TextStream stream(needle, decoded_storage());
    size_t carried = 0;  // incomplete sequence bytes at the front of the buffer
    bool searched = false;
    while (true) {
        if (is_superseded(generation)) return false;
        uint32_t count = 0;
        if (!os::read_file(file, bytes + carried, kContentChunk, &count)) return false;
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
        ascii = ascii && is_ascii(bytes + carried, count);
        const size_t total = carried + count;
        const size_t tail = utf8_incomplete_tail(bytes, total);
        const size_t complete = total - tail;
        const size_t units =
            decode_bytes(bytes, complete, os::code_page::utf8, stream.chunk_buffer(complete));
        if (stream.match(units, !searched)) return true;
        searched = true;
        std::copy(bytes + complete, bytes + total, bytes);
        carried = tail;
    }
}

bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     uint64_t generation) {
    if (needle.empty()) return true;
    if (is_superseded(generation)) return false;
    const os::Handle file = os::create_file(path, os::access::generic_read, os::share::all,
                                            os::disposition::open_existing,
                                            os::flag::sequential_scan | os::flag::attribute_normal);
    if (file == os::invalid_handle()) return false;
    const HandleCloser closer(file);
    switch (mode) {
        case ContentMode::Ansi: return search_ansi_content(file, needle, generation);
        case ContentMode::Utf8: return search_utf8_content(file, needle, generation);
        case ContentMode::Utf16Le: return search_utf16_content(file, needle, false, generation);
        case ContentMode::Utf16Be: return search_utf16_content(file, needle, true, generation);
        case ContentMode::Detect: return search_detected(file, needle, generation);
        case ContentMode::None: break;
    }
    return false;
}

}  // namespace kavo

// The one mapping between host names and engine names (see mapping.h).
#include <algorithm>

#include "mapping.h"
#include "utf8.h"

namespace kavo::os::host {
namespace {

// A byte that a name keeps as a unit of its own is this plus its value.
constexpr char16_t kByteUnits = 0xF000;

// The units that stand for a byte: those of '\' and of the bytes 0x80..0xFF.
bool stands_for_byte(uint32_t cp) { return cp == 0xF05C || (cp >= 0xF080 && cp <= 0xF0FF); }

}  // namespace

size_t from_host_name(std::string_view host, char16_t* out) {
    // ASCII, the common case, is copied byte by byte up to the first other byte.
    size_t plain = 0;
    for (; plain < host.size(); ++plain) {
        const auto byte = static_cast<unsigned char>(host[plain]);
        if (byte >= 0x80 || byte == '\\') break;
        out[plain] = byte;
    }
    if (plain == host.size()) return plain;
    host.remove_prefix(plain);
    char16_t* at = out + plain;
    const auto put = [&](char16_t unit) { *at++ = unit; };
    const auto as_bytes = [&](const unsigned char* bytes, size_t count) {
        for (size_t k = 0; k < count; ++k) put(static_cast<char16_t>(kByteUnits + bytes[k]));
    };
    utf8::decode(
        reinterpret_cast<const unsigned char*>(host.data()), host.size(),
        [&](uint32_t cp, const unsigned char* bytes, size_t count) {
            if (cp == u'\\' || stands_for_byte(cp))
                as_bytes(bytes, count);
            else
                utf8::put_utf16(cp, put);
        },
        as_bytes);
    return static_cast<size_t>(at - out);
}

std::u16string from_host_name(std::string_view host) {
    std::u16string out(host.size(), u'\0');
    out.resize(from_host_name(host, out.data()));
    return out;
}

void append_host_name(std::u16string_view engine, std::string& out) {
    // ASCII, the common case, is copied unit by unit.
    if (std::all_of(engine.begin(), engine.end(), [](char16_t unit) { return unit < 0x80; })) {
        for (const char16_t unit : engine) out.push_back(static_cast<char>(unit));
        return;
    }
    utf8::code_points(engine.data(), engine.size(), [&](uint32_t cp) {
        if (stands_for_byte(cp))
            out.push_back(static_cast<char>(cp - kByteUnits));
        else
            utf8::put_utf8(cp, [&](char byte) { out.push_back(byte); });
    });
}

}  // namespace kavo::os::host

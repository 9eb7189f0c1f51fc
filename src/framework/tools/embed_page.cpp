// Build-time tool: compresses every file of a built page folder with Brotli and writes a C++
// source holding them as a table of EmbeddedFile, named by a function. index.html gains a
// content-security policy that admits the page's own files and, by hash, its inline script and
// style blocks.
//
//   kavo_embed_page <page folder> <output.cpp> <function name>

#include <brotli/encode.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Maps a file's extension, lowercased first, to the MIME type written into its table row:
// "Logo.PNG" gives ".png" and so "image/png", while any extension not listed, or none at all,
// gives application/octet-stream.
std::string mime_for(const fs::path& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},  {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},  {".webp", "image/webp"},       {".ico", "image/x-icon"},
        {".woff", "font/woff"}, {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
        {".txt", "text/plain"}, {".wasm", "application/wasm"}, {".map", "application/json"},
    };
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Reads the whole file as bytes; a stream failure other than reaching the end throws, which main
// reports with exit code 1.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
    return text.str();
}

// Builds a CSP source expression: the SHA-256 of the block's UTF-8 bytes, base64-encoded and
// wrapped as 'sha256-…' in single quotes.
std::string hash_source(const QString& block) {
    QByteArray digest = QCryptographicHash::hash(block.toUtf8(), QCryptographicHash::Sha256);
    return "'sha256-" + digest.toBase64().toStdString() + "'";
}

// The hashes of the inline blocks of one element kind (script without src, or style).
std::string inline_hashes(const QString& html, const QString& tag) {
    // The lazy (.*?) ends each match at the first closing tag, and the optional group needs
    // whitespace after the tag name, so "<scripts>" is not taken for "<script>"; capture 2 is the
    // exact text between the tags, which is what gets hashed.
    QRegularExpression block(
        "<" + tag + "(\\s[^>]*)?>(.*?)</" + tag + "\\s*>",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::string hashes;
    for (auto it = block.globalMatch(html); it.hasNext();) {
        auto match = it.next();
        // A block with a src attribute loads a file that 'self' already admits, so it adds no
        // hash.
        if (match.captured(1).contains(
                QRegularExpression("\\ssrc\\s*=", QRegularExpression::CaseInsensitiveOption)))
            continue;
        if (match.captured(2).isEmpty()) continue;
        // Each hash starts with a space so the result appends straight after the listed sources; a
        // page with no inline blocks gives an empty string.
        hashes += " " + hash_source(match.captured(2));
    }
    return hashes;
}

// The hashes are taken from the page before the meta tag is added; the tag holds no script or
// style block, so inserting it leaves them valid.
std::string with_policy(const std::string& page) {
    QString html = QString::fromStdString(page);
    std::string policy =
        "default-src 'self'; script-src 'self' qrc:" + inline_hashes(html, "script") +
        "; style-src 'self'" + inline_hashes(html, "style") +
        "; img-src 'self' asset: data: blob:; media-src 'self' asset: data: blob:;"
        " frame-src 'self' asset: data: blob:; object-src 'self' asset:;"
        " font-src 'self' data:; connect-src 'self' asset:; base-uri 'none';"
        " form-action 'none'";
    QRegularExpression head("<head(\\s[^>]*)?>", QRegularExpression::CaseInsensitiveOption);
    auto match = head.match(html);
    if (!match.hasMatch()) throw std::runtime_error("index.html has no <head>");
    QString meta = "\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" +
                   QString::fromStdString(policy) + "\">";
    // Inserting right after the first opening head tag places the policy ahead of any script or
    // style inside the head.
    html.insert(match.capturedEnd(), meta);
    return html.toStdString();
}

std::string compress(const std::string& raw) {
    // The buffer is the encoder's bound for this input plus 16 bytes; out_size goes in as the
    // buffer's capacity and comes back as the compressed length.
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(raw.size()) + 16);
    size_t out_size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                               out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), out_size);
}

// Quotes text as a C string literal, escaping double quotes and backslashes: a"b becomes "a\"b".
std::string c_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2; failures caught below exit with 1.
    if (argc != 4) {
        std::cerr << "usage: kavo_embed_page <page folder> <output.cpp> <function name>\n";
        return 2;
    }
    try {
        fs::path root = argv[1];
        std::vector<fs::path> files;
        // Only regular files are kept; folders produce no entry of their own.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // Sorting fixes array numbering and table order across runs, so unchanged input gives
        // byte-identical output for the comparison before writing.
        std::sort(files.begin(), files.end());
        if (std::none_of(files.begin(), files.end(),
                         [&](const fs::path& p) { return p == root / "index.html"; })) {
            throw std::runtime_error("no index.html in " + root.string());
        }

        std::ostringstream src;
        src << "// Generated by kavo_embed_page from " << root.string() << ".\n"
            << "#include \"framework/embedded.h\"\n\nnamespace {\n";
        std::ostringstream table;
        for (size_t i = 0; i < files.size(); ++i) {
            std::string raw = read_all(files[i]);
            // The key is the path below the folder with forward slashes and a leading slash:
            // "page/assets/app.js" under root "page" gives "/assets/app.js".
            std::string key = "/" + fs::relative(files[i], root).generic_string();
            // Only the top-level index.html gets the policy; index.html files in subfolders are
            // embedded as they are.
            if (key == "/index.html") raw = with_policy(raw);
            std::string packed = compress(raw);
            src << "const unsigned char f" << i << "[] = {";
            // Bytes are written as decimal numbers, 24 to a line, with a new line started before
            // byte 0, 24, 48 and so on.
            for (size_t b = 0; b < packed.size(); ++b) {
                src << (b % 24 == 0 ? "\n" : "")
                    << static_cast<unsigned>(static_cast<unsigned char>(packed[b])) << ',';
            }
            src << "};\n";
            // Row fields are the key, the MIME type, the compressed array, its byte count, and the
            // uncompressed length after any policy insertion.
            table << "    {" << c_string(key) << ", " << c_string(mime_for(files[i])) << ", f" << i
                  << ", sizeof f" << i << ", " << raw.size() << "},\n";
        }
        src << "const kavo::framework::EmbeddedFile files[] = {\n"
            << table.str() << "};\n"
            << "}  // namespace\n\n"
            << "std::span<const kavo::framework::EmbeddedFile> " << argv[3]
            << "() { return files; }\n";

        std::string text = src.str();
        fs::path out = argv[2];
        if (fs::exists(out) && read_all(out) == text) return 0;  // keep the timestamp: no rebuild
        std::ofstream(out, std::ios::binary) << text;
    } catch (const std::exception& e) {
        std::cerr << "kavo_embed_page: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

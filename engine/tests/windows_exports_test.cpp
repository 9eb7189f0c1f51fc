// The engine's C interface is reached by name in the executable's export table.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Looked up by name only: taking their addresses here would pull them into the link by itself.
constexpr const char* kExports[] = {
    "kavo_start_indexing",        "kavo_is_indexing",
    "kavo_is_index_ready",        "kavo_indexed_file_count",
    "kavo_search_files_json",     "kavo_cancel_search",
    "kavo_find_duplicates_json",  "kavo_duplicate_scan_status_json",
    "kavo_cancel_duplicate_scan", "kavo_list_drives_json",
    "kavo_delete_path",           "kavo_last_error",
    "kavo_free_string",           "scan_mft",
};

TEST(WindowsExports, EveryExportResolvesByNameInTheExecutable) {
    const HMODULE executable = GetModuleHandleW(nullptr);
    ASSERT_NE(executable, nullptr);
    for (const char* name : kExports) EXPECT_NE(GetProcAddress(executable, name), nullptr) << name;
}

TEST(WindowsExports, ResolvedExportRunsTheEngine) {
    using LastError = const char* (*)();
    const FARPROC found = GetProcAddress(GetModuleHandleW(nullptr), "kavo_last_error");
    const auto last_error = reinterpret_cast<LastError>(reinterpret_cast<void*>(found));
    ASSERT_NE(last_error, nullptr);
    EXPECT_NE(last_error(), nullptr);
}

}  // namespace
#endif

/* The engine's C interface.
 *
 * Texts are NUL-terminated UTF-8 in both directions; a null text parameter counts as "".
 * JSON results are heap texts owned by the caller and released with kavo_free_string;
 * a null result means failure, with the reason in kavo_last_error().
 * Any thread may call any function at any time. */
#ifndef KAVO_ENGINE_H
#define KAVO_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#define KAVO_EXPORT __declspec(dllexport)
#else
#define KAVO_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Indexing */
KAVO_EXPORT bool kavo_start_indexing(const char* drive, bool include_folders,
                                     bool include_all_drives);
KAVO_EXPORT bool kavo_is_indexing(void);
KAVO_EXPORT bool kavo_is_index_ready(void);
KAVO_EXPORT uint64_t kavo_indexed_file_count(void);

/* Search: a JSON array of SearchResult, or null. */
KAVO_EXPORT char* kavo_search_files_json(const char* query, const char* extension,
                                         uint64_t min_size, uint64_t max_size,
                                         int64_t min_created_unix, int64_t max_created_unix,
                                         uint32_t limit);
KAVO_EXPORT bool kavo_cancel_search(void);

/* Duplicates: a JSON array of DuplicateGroup / one DuplicateScanStatus, or null. */
KAVO_EXPORT char* kavo_find_duplicates_json(uint64_t min_size, uint32_t max_groups,
                                            uint32_t max_files_per_group);
KAVO_EXPORT char* kavo_duplicate_scan_status_json(void);
KAVO_EXPORT bool kavo_cancel_duplicate_scan(void);

/* Drives and delete */
KAVO_EXPORT char* kavo_list_drives_json(void);
KAVO_EXPORT bool kavo_delete_path(const char* path, bool recycle_bin);

/* Errors and memory. The last error is borrowed: valid until this thread asks again or ends. */
KAVO_EXPORT const char* kavo_last_error(void);
KAVO_EXPORT void kavo_free_string(char* text);

/* A master-file-table scan of one drive as a JSON array of {name, path, isDirectory}. */
KAVO_EXPORT char* scan_mft(const char* drive);

#ifdef __cplusplus
}
#endif

#endif /* KAVO_ENGINE_H */

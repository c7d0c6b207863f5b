// NTX index files as orders of a work area: INDEX ON, SET INDEX TO,
// REINDEX, and the IndexOrder a work area drives (index_order.h).
//
// The key expression is stored in the file exactly as given and compiled in
// the order's area through the environment's function table, so a stored
// key that calls a program function (BALKEN) calls it every time a key is
// computed: on building, on APPEND, on REPLACE, on REINDEX and PACK.
//
// Guarantees:
// - INDEX ON compiles the key and checks its type (C, N or D, at most 250
//   bytes) before anything is written; the file is built beside its final
//   name, flushed, and renamed over an existing file only when complete.
//   REINDEX rebuilds the same way; PACK and ZAP build the new index beside
//   the old one and rename it in the same commit as the table's files.
// - INDEX ON sorts in memory up to a limit and in runs through a temporary
//   file beyond it; seeking, walking and updating use a fixed page cache.
//   Keys that read only the table's own fields through pure functions are
//   computed and sorted on several threads (ntx_keys.h); the file is the
//   one a single thread writes.
// - A damaged file raises the database error "index file corrupted"; a
//   record number outside the table counts as damage.
// - Files marked conditional or temporary (signatures 7 and 0x0E), and files
//   of a table opened shared, are read but never written; their keys are
//   not updated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/index_order.h"
#include "runtime/db/workspace.h"

namespace xb {

struct NtxOptions {
    // Memory for the sort of INDEX ON / REINDEX before it spills into runs:
    // 1,000,000 keys of 30 bytes stay in memory, and the whole process
    // stays below 64 MB at any table size.
    std::size_t sort_memory = std::size_t(40) << 20;
    // Threads of the key extraction and sort: 0 picks one per usable
    // processor for big tables; 1 builds on the calling thread alone.
    std::size_t threads = 0;
    bool unique = false;
    // Pages (1 KB each) kept by each open index.
    std::size_t cache_pages = 1024;
};

// INDEX ON key TO file in area `area`: ".NTX" is added to a bare name. The
// new index becomes the area's only order and the area goes to its first
// record. Returns the number of keys written. Errors: the expression errors
// of the key ("type mismatch" for a logical key), "exclusive required" for a
// shared table, the database errors of writing.
std::uint64_t index_on(Workspace& ws, int area, std::string_view key, std::string_view dos_path,
                       const NtxOptions& options = {});

// Opens an existing index file for area `area` (not yet added to it).
// Raises "open error" when the file is missing, "index file corrupted" when
// it is damaged, and the expression errors of its stored key.
std::unique_ptr<IndexOrder> open_ntx(Workspace& ws, int area, std::string_view dos_path,
                                     const NtxOptions& options = {});

// SET INDEX TO names: closes the area's orders, opens each name (the first
// controls) and goes to the first record. With no names it only closes.
void set_index(Workspace& ws, int area, const std::vector<std::string>& dos_paths,
               const NtxOptions& options = {});

// REINDEX: rebuilds every open order of the area from its stored key, then
// goes to the first record.
void reindex(Workspace& ws, int area);

}  // namespace xb

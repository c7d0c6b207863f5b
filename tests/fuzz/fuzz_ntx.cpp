// Fuzzes the NTX reader: any bytes as an index file. Opening, walking both
// ways, seeking, the full check and a few updates must either work or raise
// xb::Error; they must never crash, hang or read outside the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/db/ntx_format.h"
#include "runtime/db/ntx_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xb::ntx;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Short inputs stand for the header page; a well-formed empty root follows
    // so that the fuzzer reaches the tree code quickly.
    if (bytes.size() < 2 * kPageSize) bytes.resize(2 * kPageSize, '\0');
    MemoryPageStore store(bytes);
    try {
        Tree tree(store, 8);
        const int ks = tree.key_size();
        std::uint64_t steps = 0;
        Cursor c(tree);
        for (bool ok = c.first(); ok && steps < 100000; ok = c.next()) ++steps;
        for (bool ok = c.last(); ok && steps < 200000; ok = c.prev()) ++steps;
        std::string probe(std::size_t(ks), 'M');
        c.seek(reinterpret_cast<const std::uint8_t*>(probe.data()), 1);
        c.seek(reinterpret_cast<const std::uint8_t*>(probe.data()), ks, 3);
        if (c.valid()) c.next();
        tree.check();
        if (!tree.header().read_only()) {
            for (std::uint32_t r = 1; r <= 40; ++r) {
                probe[0] = char('A' + r % 26);
                tree.insert(reinterpret_cast<const std::uint8_t*>(probe.data()), r);
            }
            for (std::uint32_t r = 1; r <= 40; r += 2) {
                probe[0] = char('A' + r % 26);
                tree.erase(reinterpret_cast<const std::uint8_t*>(probe.data()), r);
            }
            tree.check();
        }
    } catch (const xb::Error&) {
    }
    return 0;
}

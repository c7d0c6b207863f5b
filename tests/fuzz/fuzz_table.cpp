// Fuzzes the table and memo readers: the input is split into a .DBF and a
// .DBT (the first two bytes give the table's length); the table is opened,
// every field of every record read (memo texts included), moved backwards
// and, for inputs with the low bit of byte 2 set, appended to and packed.
// Any xb::Error is a fine outcome; a crash, hang or sanitizer report is not.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"

namespace {

// The scratch folder of this run; removed with everything in it when the
// fuzzer ends (libFuzzer leaves through exit(), which runs this destructor).
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "fuzz-table-XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

const std::string& dir() {
    static ScratchDir d;
    return d.path;
}

void put(const std::string& name, const uint8_t* p, size_t n) {
    std::ofstream(dir() + "/" + name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(p),
                                                                               static_cast<std::streamsize>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || dir().empty()) return 0;
    size_t split = std::min<size_t>(size - 3, static_cast<size_t>(data[0] | (data[1] << 8)));
    bool write = data[2] & 1;
    put("F.DBF", data + 3, split);
    put("F.DBT", data + 3 + split, size - 3 - split);
    xb::FileSystem fs("", dir());
    xb::Workspace ws(fs);
    xb::TableEnvironment env(ws);
    try {
        if (!ws.use("F")) return 0;
        xb::WorkArea& a = ws.current();
        if (a.lastrec() > 5000) return 0;  // big counts only cost time
        for (a.go_top(); !a.eof(); a.skip()) {
            for (int i = 0; i < a.field_count(); ++i) {
                try {
                    a.get(i);
                } catch (const xb::Error&) {
                }
            }
        }
        a.go_bottom();
        a.skip(-1);
        // Rewrites copy every memo text of every record: keep them small.
        if (write && static_cast<long>(a.lastrec()) * a.field_count() <= 2000) {
            a.append_blank();
            for (int i = 0; i < a.field_count(); ++i) {
                try {
                    a.put(i, a.field(i).type == 'N' ? xb::Value::number(1) : xb::Value::chr("x"));
                } catch (const xb::Error&) {
                }
            }
            a.go_to(1);
            a.delete_record();
            a.pack();
        }
        ws.close_all();
    } catch (const xb::Error&) {
    }
    return 0;
}

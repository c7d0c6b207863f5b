// help_gen: writes the help table the program ships with.
//
//   help_gen <help_texts.txt> <directory>
//
// Reads the readable source (help_source.h), refuses it with every fault
// listed when an entry is unsound, and writes help.dbf, help.dbt and
// help.ntx into the directory through the table engine: the fields HELP and
// DOHELP use (_LOOKIT C40, _TOP, _LEFT, _BOTTOM, _RIGHT N2, _HELPSCR memo),
// one record per entry in the order of the source, the texts in CP437, and
// the index on _lookit. The header's date of last update is pinned, so the
// same source always gives the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/header_date.h"
#include "help_source.h"
#include "runtime/db/ntx_index.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/value.h"

namespace {

using karteo::helpgen::HelpEntry;

void write_table(const std::filesystem::path& dir, const std::vector<HelpEntry>& entries) {
    for (const char* name : {"help.dbf", "help.dbt", "help.ntx"}) std::filesystem::remove(dir / name);
    xb::FileSystem fs("", dir.string());
    xb::Workspace ws(fs);
    xb::TableEnvironment env(ws);
    ws.create_table("help.dbf", {{"_LOOKIT", 'C', 40, 0, 0},
                                 {"_TOP", 'N', 2, 0, 0},
                                 {"_LEFT", 'N', 2, 0, 0},
                                 {"_BOTTOM", 'N', 2, 0, 0},
                                 {"_RIGHT", 'N', 2, 0, 0},
                                 {"_HELPSCR", 'M', 10, 0, 0}});
    ws.use("help.dbf", xb::UseMode::Exclusive);
    xb::WorkArea& a = ws.current();
    for (const HelpEntry& e : entries) {
        a.append_blank();
        a.put("_LOOKIT", xb::Value::chr(karteo::helpgen::entry_key(e)));
        a.put("_TOP", xb::Value::number(e.top, 2, 0));
        a.put("_LEFT", xb::Value::number(e.left, 2, 0));
        a.put("_BOTTOM", xb::Value::number(e.bottom, 2, 0));
        a.put("_RIGHT", xb::Value::number(e.right, 2, 0));
        a.put("_HELPSCR", xb::Value::memo(karteo::helpgen::memo_text(e)));
    }
    xb::index_on(ws, ws.current_number(), "_lookit", "help.ntx");
    ws.close_all();
    karteo::tools::pin_header_date(dir / "help.dbf");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: help_gen <help_texts.txt> <directory>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "help_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const karteo::helpgen::HelpSource src = karteo::helpgen::parse_help_source(text.str());
    if (!src.errors.empty()) {
        for (const std::string& e : src.errors) std::fprintf(stderr, "%s: %s\n", argv[1], e.c_str());
        return 1;
    }
    std::filesystem::path dir = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(dir);
    try {
        write_table(dir, src.entries);
    } catch (const xb::Error& e) {
        std::fprintf(stderr, "help_gen: %s\n", e.full_message().c_str());
        return 1;
    }
    return 0;
}

/*
 * Calculates from plain arguments what an index build and the sort dialog need, from the box
 * columns and the stored key to sort flags and file names. The functions hold no state beyond one
 * constant table of texts and depend on no order of calls.
 */
#include "query/index_rules.h"

#include <algorithm>

namespace karteo {

std::optional<IndexRequest> index_request(const std::vector<std::string>& texts,
                                          std::optional<std::string> type, std::optional<bool> db_open,
                                          std::optional<std::string> colour) {
    if (texts.size() < 3) return std::nullopt;
    IndexRequest r;
    r.dbfname = texts[0];
    r.ntxname = texts[1];
    r.key = texts[2];
    if (type) r.type = *type;
    if (db_open) r.db_open = *db_open;
    if (colour) r.colour = *colour;
    return r;
}

IndexBox index_box(const std::string& ntxname) {
    IndexBox b;
    // Eight characters give max(8 + 14, 26) + 4 = 30, so left is 38 - 15 = 23 and right 41 + 15 =
    // 56; from 13 characters on the box grows with the name.
    b.width = std::max(static_cast<int>(ntxname.size()) + 14, 26) + 4;
    b.left = 38 - b.width / 2;
    b.right = 41 + b.width / 2;
    return b;
}

std::string stored_index_key(const std::string& key, char type_letter) {
    return key + (type_letter == 'C' ? "+Balken( .T.)" : "+Balken( .F.)");
}

double bar_step(std::uint32_t lastrec) { return (static_cast<double>(lastrec) + 1.0) / 25.0; }

const std::array<std::string, sort_order_count>& sort_order_texts() {
    static const std::array<std::string, sort_order_count> texts{
        " aufsteigend sortieren ", " absteigend sortieren ", " ignoriere Schreibweise ",
        " aufsteigend & ignorieren ", " absteigend & ignorieren "};
    return texts;
}

xb::SortKey sort_key_for(const std::string& field, int order) {
    xb::SortKey k;
    k.field = field;
    // Orders 3 and 4 set the same flags, ascending and case-blind; 5 sets both.
    k.descending = order == 2 || order == 5;
    k.case_blind = order >= 3 && order <= 5;
    return k;
}

std::string sorted_name(const std::string& dateiname) { return "_" + dateiname; }

std::string unsorted_name(const std::string& dateiname) {
    // The test matters because substr(1) on an empty string throws.
    return dateiname.empty() ? dateiname : dateiname.substr(1);
}

std::vector<xb::FieldInfo> sortable_fields(const std::vector<xb::FieldInfo>& structure) {
    std::vector<xb::FieldInfo> out;
    for (const auto& f : structure)
        if (f.type == 'C' || f.type == 'N' || f.type == 'D') out.push_back(f);
    return out;
}

}  // namespace karteo

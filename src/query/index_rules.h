// Rules of INDIZIERE and the sort dialog, free of screen access: argument
// defaults, the progress box geometry, the stored key with its progress
// call, the bar step, the sort orders and the names of the sorted copy.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/db/workspace.h"

namespace karteo {

// INDIZIERE(DBFNAME, NTXNAME, INDEXFELD [, INDEXTYP [, DB_OPEN [, FARBE]]]).
struct IndexRequest {
    std::string dbfname;          // table name without extension
    std::string ntxname;          // index file with path, without extension
    std::string key;              // key expression as typed
    std::string type = "C";       // accepted, not used
    bool db_open = true;          // open the table first
    std::string colour = "W+/N";  // of the progress box
};
// nullopt for fewer than 3 arguments; missing ones take their defaults.
std::optional<IndexRequest> index_request(const std::vector<std::string>& texts,
                                          std::optional<std::string> type = std::nullopt,
                                          std::optional<bool> db_open = std::nullopt,
                                          std::optional<std::string> colour = std::nullopt);

// The box of algorithm "box geometry": the saved area spans rows 8..14
// between left and right; the frame is rows 8..13, left+1..right-1.
struct IndexBox {
    int width = 0, left = 0, right = 0;
    static constexpr int top = 8, bottom = 14, bar_row = 12, bar_first = 27, bar_last = 52;
};
IndexBox index_box(const std::string& ntxname);

// The key stored in the index: key + "+Balken( .T.)" for a character key
// (type_letter 'C'), key + "+Balken( .F.)" otherwise.
std::string stored_index_key(const std::string& key, char type_letter);
// BALKEN_LAE: records per bar cell, (LASTREC() + 1) / 25.
double bar_step(std::uint32_t lastrec);

// The five sort orders: the list texts and the engine's flags.
inline constexpr int sort_order_count = 5;
const std::array<std::string, sort_order_count>& sort_order_texts();
// order 1..5; other numbers give the ascending order.
xb::SortKey sort_key_for(const std::string& field, int order);

// The sorted copy of a table file ("_" + name) and the unsorted file of a
// sorted copy (the name without its first character).
std::string sorted_name(const std::string& dateiname);
std::string unsorted_name(const std::string& dateiname);

// The fields a sort may use (types C, N, D), in table order.
std::vector<xb::FieldInfo> sortable_fields(const std::vector<xb::FieldInfo>& structure);

}  // namespace karteo

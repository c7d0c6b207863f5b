// xbbench operations on NTX indexes:
//   index FILE NTX KEY      INDEX ON KEY TO NTX; result: the number of keys
//   seek FILE NTX VALUE...  SEEK of each value; result: the record number
//                           found for each (0 for a miss); time: per seek
//   walk FILE NTX           record numbers in key order, one per line;
//                           result: their count
// Seek values are converted to the key's type: numbers as written, dates as
// YYYYMMDD or DD.MM.YYYY, texts as given.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ops.h"
#include "runtime/db/ntx_index.h"
#include "runtime/expr/expression.h"

namespace {

using xbbench::Engine;

xb::Value seek_value(const std::string& text, const std::string& type) {
    if (type == "N") return xb::Value::number(std::strtod(text.c_str(), nullptr));
    if (type == "D") {
        if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
            int d = std::atoi(text.substr(0, 2).c_str()), m = std::atoi(text.substr(3, 2).c_str());
            int y = std::atoi(text.substr(6).c_str());
            return xb::Value::date(xb::julian_from_ymd(y, m, d));
        }
        return xb::Value::date(xb::date_from_dtos(text));
    }
    return xb::Value::chr(text);
}

xb::WorkArea& open_indexed(Engine& e, const std::string& table, const std::string& ntx) {
    xb::WorkArea& a = e.open(table);
    xb::set_index(e.ws(), a.number(), {ntx});
    return a;
}

const xbbench::Registrar index_op({"index", "FILE NTX KEY", 3, 3, [](Engine& e, const std::vector<std::string>& a) {
                                       xb::WorkArea& area = e.open(a[0]);
                                       return std::to_string(xb::index_on(e.ws(), area.number(), a[2], a[1]));
                                   }});

const xbbench::Registrar seek_op({"seek", "FILE NTX VALUE...", 3, 1 << 20,
                                  [](Engine& e, const std::vector<std::string>& a) {
                                      xb::WorkArea& area = open_indexed(e, a[0], a[1]);
                                      const std::string type = xb::type_of(e, area.controlling()->key_text());
                                      std::vector<xb::Value> values;
                                      for (std::size_t i = 2; i < a.size(); ++i) values.push_back(seek_value(a[i], type));
                                      std::string out;
                                      auto start = std::chrono::steady_clock::now();
                                      std::vector<std::uint32_t> found;
                                      found.reserve(values.size());
                                      for (const xb::Value& v : values)
                                          found.push_back(area.seek(v) ? area.recno() : 0);
                                      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                      e.reported_seconds = secs / double(values.size());
                                      for (std::uint32_t r : found) {
                                          if (!out.empty()) out += ' ';
                                          out += std::to_string(r);
                                      }
                                      return out;
                                  }});

const xbbench::Registrar walk_op({"walk", "FILE NTX", 2, 2, [](Engine& e, const std::vector<std::string>& a) {
                                      xb::WorkArea& area = open_indexed(e, a[0], a[1]);
                                      long n = 0;
                                      for (area.go_top(); !area.eof(); area.skip(1)) {
                                          std::printf("%u\n", area.recno());
                                          ++n;
                                      }
                                      return std::to_string(n);
                                  }});

}  // namespace

#include "output/record_lines_rules.h"

#include <algorithm>

#include "runtime/value/cp437.h"

namespace karteo {

namespace {

// A column read from its field's stored bytes: offset in the record of
// source.area, or -1 when it is read as a value.
struct Column {
    xb::WorkArea* area = nullptr;
    int index = -1;
    int offset = -1;
};

Column column_of(const ColumnSource& src) {
    Column c{src.area, src.index, -1};
    if (!src.area || !src.area->used() || src.index < 0 || src.index >= src.area->field_count()) {
        c.index = -1;
        return c;
    }
    // Characters only where the table's bytes are already the program's
    // CP437 text, else through the field boundary's conversion.
    const xb::FieldInfo& f = src.area->field(src.index);
    const bool text_as_stored = src.area->code_page() == xb::CodePage::cp437;
    if ((f.type == 'C' && text_as_stored) || f.type == 'N' || f.type == 'D' || f.type == 'L') c.offset = f.offset;
    return c;
}

}  // namespace

void for_each_data_line(xb::Runtime& rt, xb::WorkArea& area, const std::vector<ColumnSource>& sources,
                        DataLine& line, const std::function<void(std::string_view)>& emit) {
    std::vector<Column> cols;
    cols.reserve(sources.size());
    for (const ColumnSource& src : sources) cols.push_back(column_of(src));
    // Every column a stored field of the area itself: the whole line from
    // the record's bytes.
    std::vector<int> offsets;
    for (const Column& c : cols)
        if (c.offset >= 0 && c.area == &area) offsets.push_back(c.offset);
    const bool all_stored = offsets.size() == cols.size();
    if (all_stored) line.set_offsets(offsets);
    // The other areas the columns read (a relation's child).
    std::vector<xb::WorkArea*> others;
    for (const Column& c : cols)
        if (c.index >= 0 && c.area != &area && std::find(others.begin(), others.end(), c.area) == others.end())
            others.push_back(c.area);
    rt.guarded([&] { area.go_top(); });
    while (!area.eof()) {
        // Reading the records (the child's through the relation) can fail
        // on a damaged file: the runtime's handlers decide. Once read, the
        // line is built without a failure, so a retry adds nothing twice.
        const bool shown = rt.guarded([&] {
            if (area.deleted()) return false;
            area.record();
            for (xb::WorkArea* other : others) other->record();
            return true;
        });
        if (shown) {
            if (all_stored) {
                emit(line.record_line(static_cast<long>(area.recno()), area.record()));
            } else {
                line.begin(static_cast<long>(area.recno()));
                for (const Column& c : cols) {
                    if (c.index < 0) line.add(xb::Value());
                    else if (c.offset >= 0) line.add_stored(c.area->record() + c.offset);
                    else line.add(c.area->get(c.index));
                }
                emit(line.text());
            }
        }
        rt.guarded([&] { area.skip(1); });
    }
}

void write_body(xb::Runtime& rt, xb::WorkArea& area, const std::vector<ColumnSource>& sources,
                const std::vector<ListColumn>& cols, const LineLayout& layout, bool sums, const BodyOut& out) {
    DataLine line(cols, layout, rt.settings());
    for_each_data_line(rt, area, sources, line, out.record);
    if (sums)
        out.sums(std::string(static_cast<std::size_t>(line.length()), '-'), sums_line(cols, line.sums(), layout));
}

}  // namespace karteo

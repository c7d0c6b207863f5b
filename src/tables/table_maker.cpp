/*
 * Describes the wanted table as rows of a work table, lets create_ build the new file from them
 * and erases the work table. The sequence runs in the current work area, and a user who gives up
 * on the way ends it with xb::Break.
 */
#include "tables/table_maker.h"

#include "app/engine.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"

namespace karteo {

void make_table(App& app, const std::string& dos_name, const std::string& structure_name,
                const std::vector<xb::FieldInfo>& fields, std::optional<std::uint8_t> code_page_mark) {
    auto& g = app.globals();
    const std::string structure = g._dir + structure_name;
    create_(app, structure, "");
    usenet(app, structure, false);
    xb::WorkArea& area = workspace(app).current();
    for (const auto& f : fields) {
        appendnet(app);
        // Fills the record appendnet has just made current: a field ORT of type C and length 20
        // becomes the row ORT, C, 20, 0.
        area.put("FIELD_NAME", xb::Value::chr(f.name));
        area.put("FIELD_TYPE", xb::Value::chr(std::string(1, f.type)));
        area.put("FIELD_LEN", xb::Value::number(f.length, 3, 0));
        area.put("FIELD_DEC", xb::Value::number(f.decimals, 3, 0));
    }
    // The structure table must be closed before create_ reads it as a file and del erases it.
    area.close();
    create_(app, dos_name, structure, code_page_mark);
    del(app, structure);
}

}  // namespace karteo

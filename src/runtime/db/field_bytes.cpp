// WorkArea::put_field_bytes: a field's stored bytes carried over unconverted.
#include <cstring>

#include "runtime/db/dbf_table.h"
#include "runtime/db/index_order.h"
#include "runtime/db/workspace.h"

namespace xb {

// Puts already encoded bytes into one field of the current record without code page conversion. A
// hot record with no orders is patched in place, its page being dirty already; otherwise modify()
// supplies the bytes and marks the page dirty.
void WorkArea::put_field_bytes(int index, std::string_view bytes) {
    // The common case: the record changed last of an exclusive table
    // without orders, a field of the same length.
    DbfTable* t = table_.get();
    if (t && !shared_ && !eof_ && orders_.empty()) {
        const DbfTable::Slot* s = t->slot(index);
        char* rec = t->hot_record(recno_);
        // Memo fields and other lengths fall through to the checks below, which raise the error,
        // pad or cut.
        if (s && rec && s->type != 'M' && bytes.size() == s->length) {
            std::memcpy(rec + s->offset, bytes.data(), bytes.size());
            return;
        }
    }
    require_writable();
    const FieldInfo& f = field(index);
    if (f.type == 'M') throw db_error("type mismatch", alias_);
    if (f.type != 'C' && bytes.size() != static_cast<std::size_t>(f.length)) throw db_error("data width error", alias_);
    // At end of file nothing is written, but a wrong type or width has already raised its error.
    if (eof_) return;
    // Only C fields can differ in length here: for a length of 5, 3 bytes get 2 blanks, and 8
    // bytes are cut to 5.
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(f.length));
    char* rec = orders_.empty() ? table_->hot_record(recno_) : nullptr;
    if (rec) {
        std::memcpy(rec + f.offset, bytes.data(), n);
        std::memset(rec + f.offset + n, ' ', static_cast<std::size_t>(f.length) - n);
        return;
    }
    // Every order is called while the record still holds its old bytes, and again once the new
    // ones are in.
    for (auto& o : orders_) o->before_change(recno_);
    rec = table_->modify(recno_);
    std::memcpy(rec + f.offset, bytes.data(), n);
    std::memset(rec + f.offset + n, ' ', static_cast<std::size_t>(f.length) - n);
    for (auto& o : orders_) o->after_change(recno_);
}

}  // namespace xb

// The form and printer functions of the expression language.
//
// register_form_functions() adds TRANSFORM(value, picture), READVAR(),
// UPDATED(), READINSERT([on]), GET_PIC(field name), PROW(), PCOL(),
// SETPRC(row, col) and ISPRINTER() to the runtime's function table, acting
// on that runtime's READ state, settings and printer channel. The C++ forms of the same
// services are in read.h, picture.h and print/printer.h; field_picture()
// below is GET_PIC for a field of the current work area.
#pragma once

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace xb {

void register_form_functions(Runtime& rt);

// GET_PIC for a field (alias->field allowed) of the current area, from its
// type, length, decimals and current value; "" when there is no such field.
std::string field_picture(Runtime& rt, std::string_view field);

}  // namespace xb

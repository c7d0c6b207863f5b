// The SET switches of the runtime that several modules read.
//
// One Settings object lives in the runtime; the program changes it through
// its SET commands. Defaults are those of a fresh xBase session; the program
// sets its own at start (DATE GERMAN, CENTURY ON, EXACT ON, ...).
#pragma once

#include <string>

#include "runtime/value/code_page.h"

namespace xb {

enum class DateFormat { American, German, British, Ansi };

struct Settings {
    bool exact = false;        // SET EXACT: string = compares whole strings
    bool deleted = false;      // SET DELETED: deleted records are skipped
    int decimals = 2;          // SET DECIMALS: places of computed fractions
    DateFormat date_format = DateFormat::American;
    bool century = false;      // SET CENTURY: four-digit years in DTOC/CTOD
    int epoch = 1900;          // two-digit years read by CTOD fall in epoch..epoch+99
    bool exclusive = true;     // SET EXCLUSIVE: USE without a word opens exclusively
    bool confirm = false;      // SET CONFIRM: a full field does not end the field
    bool bell = true;          // SET BELL
    bool cancel = true;        // SETCANCEL: Alt-C ends the program
    bool insert = false;       // READINSERT(): insert mode of READ and MEMOEDIT
    std::string default_dir;   // SET DEFAULT TO, a DOS path ("" = current)
    // Code pages, chosen by the program at start. table_code_page: tables
    // whose language-driver byte is 0 or unknown, and new tables made from
    // nothing. text_code_page: text files written and read (printer output,
    // MEMOREAD/MEMOWRIT, export, import).
    CodePage table_code_page = CodePage::cp437;
    TextCodePage text_code_page;
};

}  // namespace xb

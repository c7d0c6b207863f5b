/*
 * Runs the ASCII export from dialog to finished file. The user picks fields and their order, then
 * settings and a file name; these become an ExportJob, which write_export prints through the
 * printer channel into a scratch file. Only after that file is closed is it renamed over the
 * target, so breaking off earlier leaves an existing export untouched.
 */
#include "output/ascii_export.h"

#include "output/ascii_export_rules.h"
#include "output/field_order.h"
#include "output/list_print.h"
#include "output/print_helpers.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/read.h"
#include "runtime/os/file.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "app/action_table.h"
#include "ui/menu_choice.h"
#include "app/engine.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

// The file the export writes before it is put in place: the export's name
// with an extension no other file in the directory has.
std::string scratch_name(App& app, const std::string& final_name) {
    const std::string base = final_name.substr(0, final_name.rfind('.'));
    auto& fs = filesystem(app);
    // EXPORT.TXT tries EXPORT.$00, then EXPORT.$01 and so on; the bound of 99 keeps the extension
    // at three characters.
    for (int i = 0;; ++i) {
        std::string n = base + ".$" + (i < 10 ? "0" : "") + std::to_string(i % 100);
        if (!fs.file_exists(n) || i >= 99) return n;
    }
}

// Removes the scratch file unless it was put in place.
class ScratchFile {
public:
    ScratchFile(App& app, std::string name) : app_(app), name_(std::move(name)) {}
    // Runs also when xb::Break unwinds write_export after the user abandons the output, so no
    // half-written file stays behind.
    ~ScratchFile() {
        if (!kept_) filesystem(app_).erase(name_);
    }
    // A copy would erase the same file a second time, perhaps while the other object still needs
    // it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& name() const { return name_; }
    // Puts the file in place of `target`, replacing it in one step; a
    // failure is a printer error (retry or abandon).
    void put_in_place(const std::string& target) {
        auto& fs = filesystem(app_);
        app_.rt().guarded([&] {
            try {
                const std::string to = fs.resolve(target);
                xb::host_rename(fs.resolve(name_), to);
                xb::host_sync_dir(to);
            } catch (const xb::Error& e) {
                // The class decides the handler: only the printer's can return for a retry, the
                // others break. The context becomes the target, the name the user typed, not the
                // scratch name.
                xb::Error p(xb::ErrorClass::Printer, "printer error");
                p.os_code = e.os_code;
                p.context = target;
                throw p;
            }
        });
        // Reached only when the rename went through; from here the destructor must leave the name
        // alone.
        kept_ = true;
    }

private:
    App& app_;
    std::string name_;
    bool kept_ = false;
};

}  // namespace

bool ascii_expo(App& app, const std::string& colour, int top, int left) {
    xb::Proc p(app.rt(), "ASCII_EXPO");
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    if (area.lastrec() == 0) {
        con.tone(100, 1);
        notice(app, {"Die aktuelle Tabelle besitzt noch keinen Datensatz!",
                     "Eine Ausgabe in eine ASCII-Datei ist daher sinnlos!"});
        return false;
    }
    ColourGuard keep(app);
    con.set_color(colour);
    const int extra = szusatz(app);
    OrderState s = make_order_state(list_order_fields(app), 12 + extra);
    PickerWindow pick;
    if (!order_picker(app, colour, top, left, extra, s, pick)) return false;
    // Names are cut before header_line builds the header from them. The data sources come from s,
    // which keeps the full names.
    const std::vector<ListColumn> cols = export_columns(chosen_columns(s));

    ListForm form;
    // Eight characters, blank padded, to match the eight "!" of the picture, which also turn input
    // into capitals; export_file_name trims the blanks.
    xb::Value datei1 = xb::Value::chr("EXPORT  ");
    const int last = read_settings_form(app, colour, top + 5, left, top + 14, pick, [&](xb::GetList& gets) {
        form.add_fields(gets, top + 6, left + 2);
        gets.say_get(top + 12, left + 2, "Dateiname (ohne Endung):  ", datei1, "_DATEI1", "!!!!!!!!",
                     [&app, &datei1] { return export_name_check(app, datei1); });
    });
    const std::string file = export_file_name(datei1.text());
    // 27 is Esc: the dialog ends before any file is created.
    if (last == 27) return false;

    ExportJob job;
    job.cols = cols;
    job.layout = form.layout();
    job.sums = form.sums();
    job.setup.heading = xb::alltrim(form.mainheade.text());
    job.setup.headers = form.headers();
    job.setup.zeilfeld = header_line(cols, job.layout);
    job.setup.leftpos = job.layout.leftpos;

    const WinData waiting = show_notice(
        app, {"Bitte Warten!", "Die aktuelle Tabelle wird gerade in die", "angegebene ASCII-Datei übergeführt!"_cp});
    // Failures leave by exception, so reaching the lines below means the file is in place.
    write_export(app, s, job, file);
    con.tone(800, 1);
    rest_scree(app, waiting);
    return true;
}

void write_export(App& app, const OrderState& s, const ExportJob& job, const std::string& file) {
    auto& pr = app.rt().printer();
    ScratchFile scratch(app, scratch_name(app, file));
    {
        // The block ends the session before the rename, and scratch is declared outside it, so on
        // an exception the session is gone before the file is erased.
        PrinterSession session(app);
        session.open(scratch.name());
        pr.setprc(0, 0);
        PrinterSink sink(app);
        ExportLines lines(sink, job.setup);
        lines.begin();
        write_body(app.rt(), workspace(app).current(), column_sources(app, s), job.cols, job.layout, job.sums,
                   {[&](std::string_view line) { lines.record(line); },
                    [&](const std::string& dashes, const std::string& sums) { lines.sums(dashes, sums); }});
        session.close();
    }
    // Clears the row count the export left, so later output starts from the top.
    pr.setprc(0, 0);
    scratch.put_in_place(file);
}

void proz4_3(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ4_3");
    app.globals()._proz_ = "P4_3";
    ascii_expo(app, app.globals()._fnwin, 6, 19);
}

}  // namespace karteo

// Printer: the printer channel of the runtime.
//
// SET DEVICE TO PRINTER routes positioned output (@ ... SAY) here; SET
// PRINTER TO names the target: a file (".PRN" is added to a bare name,
// the file is created afresh), "" (closes the target), or the printer port
// "LPT1" / "PRN", which is the target set by set_port(): a host path, or
// "|command" whose standard input receives the output. Without one
// the port is the file "LPT1.PRN" in the current directory. Output to a port
// is appended, as a printer keeps earlier pages; only the environment can
// name a command, never a name the program passes.
//
// Positioned output is byte-exact: a row above the current printer row first
// writes form feed and CR (printer row 0); each row step writes CR LF; a
// column left of the current one writes CR; blanks fill up to the column.
// EJECT writes form feed and CR. PROW()/PCOL() count what was written;
// SETPRC sets them without output; SET PRINTER and SET DEVICE keep them.
//
// A failing write (or a target that cannot be opened) raises the printer
// error "printer error" through the error handlers: a handler answering true
// retries the whole output; without handlers the error is thrown.
// A command target that ends with a failure status when it is closed
// raises the same error (a true answer then only acknowledges it).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/os/command_pipe.h"
#include "runtime/os/file.h"
#include "runtime/value/error_handlers.h"
#include "runtime/value/settings.h"

namespace xb {

class FileSystem;

class Printer {
public:
    // fs translates DOS names (may be null: names are host paths then);
    // handlers receive printer errors (may be null: they are thrown).
    explicit Printer(FileSystem* fs = nullptr, ErrorHandlers* handlers = nullptr);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    void set_error_handlers(ErrorHandlers* handlers) { handlers_ = handlers; }
    // Where the port "LPT1" / "PRN" goes: a host path or "|command"; "" (the
    // default) for the file "LPT1.PRN" in the current directory. The program
    // passes the user's setting in (RuntimeOptions::lpt1).
    void set_port(std::string target) { port_ = std::move(target); }
    // The settings whose text code page printed text is converted to
    // (nullptr: CP437 as it stands). PROW()/PCOL() count characters.
    void use_settings(const Settings* settings) { settings_ = settings; }

    // SET DEVICE TO PRINTER (true) / SCREEN (false).
    void set_device(bool printer) { device_printer_ = printer; }
    bool device_is_printer() const { return device_printer_; }

    // SET PRINTER TO name; "" closes the target.
    void set_printer_to(std::string_view name);
    bool is_open() const { return kind_ != Kind::None; }
    // The target closed last was a command that failed (also when a
    // handler acknowledged the error).
    bool close_failed() const { return close_failed_; }
    // The host path or command of the open target ("" when none).
    const std::string& target() const { return target_; }

    // @ row, col SAY text on the printer. Opens "LPT1" when no target is
    // open.
    void say(int row, int col, std::string_view text);
    // ?? text: written where the head stands; PCOL() moves by its length.
    void out(std::string_view text);
    // EJECT.
    void eject();

    // Batch mode: output is collected and written in large pieces (at the
    // latest by end_batch() or when the target closes), for long prints.
    // A piece that cannot be written is a printer error as any write; a
    // retry writes the whole piece again, an abandoned piece is dropped.
    void begin_batch() { batch_ = true; }
    void end_batch();

    int prow() const { return prow_; }
    int pcol() const { return pcol_; }
    void setprc(int row, int col) {
        prow_ = row < 0 ? 0 : row;
        pcol_ = col < 0 ? 0 : col;
    }

    // ISPRINTER(): the target of "LPT1" can be written.
    bool is_printer() const;

    // The host path or "|command" "LPT1" stands for.
    std::string port_target() const;
    std::string port_;

private:
    enum class Kind { None, File, Pipe };
    void open_target(const std::string& spec, bool append);
    void close_target();
    void ensure_open();
    void write(const std::string& bytes);
    void write_once(const std::string& bytes);
    // Program text as the printer's bytes (the text code page).
    std::string text_bytes(std::string_view text) const;
    // The same appended to out (without a copy when nothing changes).
    void append_text_bytes(std::string& out, std::string_view text) const;
    void flush_pending();
    template <class Op>
    void retrying(Op&& op);
    [[noreturn]] void fail(const std::string& what, int err);
    std::string host_of(std::string_view dos_name) const;

    FileSystem* fs_;
    ErrorHandlers* handlers_;
    const Settings* settings_ = nullptr;
    bool device_printer_ = false;
    Kind kind_ = Kind::None;
    File file_;
    CommandPipe pipe_;
    std::string target_;
    int prow_ = 0;
    int pcol_ = 0;
    bool close_failed_ = false;
    bool batch_ = false;
    std::string pending_;
    std::string spare_;  // the other batch buffer
    std::string say_buffer_;
};

// True for the names of the printer port: "LPT1", "PRN" (any case, an
// optional trailing colon).
bool is_printer_port(std::string_view name);

}  // namespace xb

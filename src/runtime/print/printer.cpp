#include "runtime/print/printer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"

namespace xb {

namespace {
// Batched output is written in pieces of this size.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
}  // namespace

bool is_printer_port(std::string_view name) {
    std::string n = cp437_upper_text(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    while (!n.empty() && n.front() == ' ') n.erase(n.begin());
    if (!n.empty() && n.back() == ':') n.pop_back();
    return n == "LPT1" || n == "PRN";
}

Printer::Printer(FileSystem* fs, ErrorHandlers* handlers) : fs_(fs), handlers_(handlers) {}

Printer::~Printer() {
    try {
        close_target();
    } catch (...) {
    }
}

std::string Printer::host_of(std::string_view dos_name) const {
    return fs_ ? fs_->resolve(dos_name) : std::string(dos_name);
}

std::string Printer::port_target() const {
    if (!port_.empty()) return port_;
    return host_of("LPT1.PRN");
}

void Printer::set_printer_to(std::string_view name) {
    close_target();
    std::string n(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    while (!n.empty() && n.front() == ' ') n.erase(n.begin());
    if (n.empty()) return;
    if (is_printer_port(n)) {
        open_target(port_target(), true);
        return;
    }
    // A bare name gets ".PRN"; a dot in a directory part does not count.
    auto sep = n.find_last_of("\\/:");
    std::string base = sep == std::string::npos ? n : n.substr(sep + 1);
    if (base.find('.') == std::string::npos) n += ".PRN";
    // The leading "|" of a program's name is an ordinary character: only
    // the environment may name a command.
    std::string host = host_of(n);
    open_target(host.empty() || host[0] != '|' ? host : "./" + host, false);
}

void Printer::open_target(const std::string& spec, bool append) {
    for (;;) {
        try {
            if (!spec.empty() && spec[0] == '|') {
                int err = 0;
                if (!pipe_.open(spec.substr(1), err)) fail("printer error", err);
                kind_ = Kind::Pipe;
            } else {
                int err = 0;
                File f;
                if (append) {
                    f = File::try_open(spec, OpenMode::ReadWrite, &err);
                    if (f.is_open()) f.seek(f.size());
                }
                if (!f.is_open()) {
                    try {
                        f = File::create(spec);
                    } catch (const Error& e) {
                        fail("printer error", e.os_code ? e.os_code : err);
                    }
                }
                file_ = std::move(f);
                kind_ = Kind::File;
            }
            target_ = spec;
            return;
        } catch (const Error& e) {
            if (e.cls != ErrorClass::Printer || !handlers_ || !handlers_->dispatch(e)) throw;
        }
    }
}

void Printer::close_target() {
    if (kind_ != Kind::None) flush_pending();
    pending_.clear();
    const bool pipe = kind_ == Kind::Pipe;
    int status = 0;
    if (pipe) {
        status = pipe_.close();
    } else if (kind_ == Kind::File) {
        file_.close();
    }
    const std::string closed = target_;
    kind_ = Kind::None;
    target_.clear();
    close_failed_ = pipe && status != 0;
    if (close_failed_) {
        // The command failed, so what it was given may never have been
        // printed: that is a printer error, not a finished print. Nothing
        // is left to send again, so a handler's retry only acknowledges it.
        Error e(ErrorClass::Printer, "printer error");
        e.context = closed;
        if (!handlers_ || !handlers_->dispatch(e)) throw e;
    }
}

void Printer::ensure_open() {
    if (kind_ == Kind::None) open_target(port_target(), true);
}

void Printer::fail(const std::string& what, int err) {
    Error e(ErrorClass::Printer, what);
    e.os_code = err;
    e.context = target_.empty() ? "" : target_;
    throw e;
}

void Printer::write_once(const std::string& bytes) {
    if (bytes.empty()) return;
    if (kind_ == Kind::Pipe) {
        int err = 0;
        if (!pipe_.write(bytes.data(), bytes.size(), err)) fail("printer error", err);
        return;
    }
    try {
        file_.write(bytes.data(), bytes.size());
    } catch (const Error& e) {
        fail("printer error", e.os_code);
    }
}

template <class Op>
void Printer::retrying(Op&& op) {
    for (;;) {
        try {
            op();
            return;
        } catch (const Error& e) {
            if (e.cls != ErrorClass::Printer || !handlers_ || !handlers_->dispatch(e)) throw;
        }
    }
}

std::string Printer::text_bytes(std::string_view text) const {
    std::string out;
    append_text_bytes(out, text);
    return out;
}

void Printer::append_text_bytes(std::string& out, std::string_view text) const {
    if (!settings_ || settings_->text_code_page == TextCodePage{}) {
        out.append(text);
        return;
    }
    out.append(text_to_file(text, settings_->text_code_page));
}

void Printer::write(const std::string& bytes) {
    if (batch_) {
        retrying([&] { ensure_open(); });
        pending_ += bytes;
        if (pending_.size() >= kBatchBytes) flush_pending();
        return;
    }
    retrying([&] {
        ensure_open();
        write_once(bytes);
    });
}

void Printer::flush_pending() {
    if (pending_.empty()) return;
    // The batch goes out from a buffer of its own; the two buffers take
    // turns, so a long print allocates no new batch each time.
    std::string piece = std::move(spare_);
    piece.clear();
    piece.swap(pending_);
    if (pending_.capacity() < piece.capacity()) pending_.reserve(piece.capacity());
    retrying([&] {
        ensure_open();
        write_once(piece);
    });
    piece.clear();
    spare_ = std::move(piece);
}

void Printer::end_batch() {
    batch_ = false;
    flush_pending();
}

void Printer::say(int row, int col, std::string_view text) {
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    // In a batch straight into it: the text is copied once. Else into a
    // reused buffer, so a long print allocates nothing here.
    const bool batched = batch_ && kind_ != Kind::None;
    std::string& out = batched ? pending_ : say_buffer_;
    if (!batched) out.clear();
    int r = prow_, c = pcol_;
    if (row < r) {
        out += "\f\r";
        r = 0;
        c = 0;
    }
    for (; r < row; ++r) {
        out += "\r\n";
        c = 0;
    }
    if (col < c) {
        out += '\r';
        c = 0;
    }
    out.append(static_cast<std::size_t>(col - c), ' ');
    append_text_bytes(out, text);
    if (!batched) write(out);
    else if (pending_.size() >= kBatchBytes) flush_pending();
    prow_ = row;
    pcol_ = col + static_cast<int>(text.size());
}

void Printer::out(std::string_view text) {
    write(text_bytes(text));
    pcol_ += static_cast<int>(text.size());
}

void Printer::eject() {
    write("\f\r");
    prow_ = 0;
    pcol_ = 0;
}

bool Printer::is_printer() const {
    std::string t = port_target();
    if (t.empty()) return false;
    if (t[0] == '|') return true;  // a command takes whatever it is given
    if (host_exists(t)) {
        if (host_is_dir(t)) return false;
        File f = File::try_open(t, OpenMode::ReadWrite);
        return f.is_open();
    }
    auto slash = t.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : t.substr(0, slash));
    return host_is_dir(dir);
}

}  // namespace xb

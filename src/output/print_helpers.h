// The printer helpers MAKRO, ESC_DRUCKE and PRINTEROK, and the sink that
// puts the page engines' output on the runtime's printer channel.
#pragma once

#include <string>

#include "output/print_helpers_rules.h"
#include "app/app.h"

namespace karteo {

// MAKRO: the characters an escape-sequence text stands for. A CHR piece
// that is no valid expression (or gives no text) raises a run-time error
// for the error handlers.
std::string makro(App& app, const std::string& text);
// ESC_DRUCKE: sends MAKRO(text) where the head stands and sets the print
// position back, so that control characters do not count as columns.
bool esc_drucke(App& app, const std::string& text);
// PRINTEROK: true when the printer is ready, false when the user gave up
// the retry question. Output stays routed to the screen.
bool printerok(App& app);

// The printer channel as the page engines see it; send() takes characters
// already turned by makro().
class PrinterSink : public PrintSink {
public:
    explicit PrinterSink(App& app) : app_(app) {}
    void say(int row, int col, std::string_view text) override;
    void send(const std::string& sequence) override;
    void eject() override;

private:
    App& app_;
};

}  // namespace karteo

// The launcher's lines on standard error.
#include "console/ConsoleLine.h"

namespace {

std::string OneLine(const std::string& text) {
    std::string line;
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            inBreak = true;
            continue;
        }
        if (inBreak && !line.empty()) line += ' ';
        inBreak = false;
        line += c;
    }
    return line;
}

}  // namespace

CConsoleLine::CConsoleLine(Writer writer) : write(std::move(writer)) {}

void CConsoleLine::ShowProgress(const std::string& text) {
    // The text only grows (the percentage rises), so a carriage return alone covers the old one.
    write("\r" + text);
    progressShown = true;
}

void CConsoleLine::EndProgress() {
    if (!progressShown) return;
    write("\n");
    progressShown = false;
}

void CConsoleLine::WriteMessage(const std::string& text) {
    const std::string line = OneLine(text);
    if (line == lastMessage) return;
    lastMessage = line;
    EndProgress();
    write(line + "\n");
}

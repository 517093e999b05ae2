// The launcher's lines on standard error: one progress line updated in place, and messages each
// on a line of their own.
#pragma once

#include <functional>
#include <string>

class CConsoleLine {
public:
    // write puts UTF-8 text on standard error as it is (tests record it instead).
    using Writer = std::function<void(const std::string&)>;
    explicit CConsoleLine(Writer write);

    // Shows the text in place of the progress line shown before it.
    void ShowProgress(const std::string& text);
    // Ends the progress line, when one is shown, so that what follows starts a line of its own.
    void EndProgress();
    // The message as one line (each run of line breaks inside becomes one blank), after the
    // progress line. The same message twice in a row is written once: start-up and the run each
    // read the package and each tell when that fails.
    void WriteMessage(const std::string& text);

private:
    Writer write;
    bool progressShown = false;
    std::string lastMessage;
};

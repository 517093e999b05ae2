// Whether a standard stream is an interactive terminal (progress lines only go to one).
#pragma once

namespace platform {

enum class StandardStream { output, error };

bool IsTerminal(StandardStream stream);

}  // namespace platform

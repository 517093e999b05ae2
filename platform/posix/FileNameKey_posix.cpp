// POSIX names keep their case: a name is its own key.
#include "platform/FileNameKey.h"

namespace platform {

std::string FileNameKey(const std::string& name) { return name; }

}  // namespace platform

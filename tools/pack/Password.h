// The archive password of a package, derived from its pid as the launcher derives it.
#pragma once

#include <string>

namespace sfxpack {

// MD5 of the pid text's bytes as 32 lowercase hex digits.
std::string DerivePassword(const std::string& pid);

}  // namespace sfxpack

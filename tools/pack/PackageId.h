// Fresh package identifiers: a random GUID as 8-4-4-4-12 upper-case hex digits, no braces.
#pragma once

#include <string>

namespace sfxpack {

// Throws CToolException when the system's random source fails.
std::string NewPackageId();

}  // namespace sfxpack

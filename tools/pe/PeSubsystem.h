// Which Windows subsystem a launcher image is made for, read from its PE optional header.
#pragma once

#include <optional>
#include <string>

namespace sfxpack {

enum class PeSubsystem { gui, console, other };

// The Subsystem field of the image at the start of bytes; none when they hold no PE header.
std::optional<PeSubsystem> ReadPeSubsystem(const std::string& bytes);

// "gui", "console", or none for another subsystem or no PE image.
std::optional<std::string> SubsystemName(const std::optional<PeSubsystem>& subsystem);

// The subsystem of the launcher image at the start of a package (its first bytes are read).
std::optional<PeSubsystem> ReadPackageSubsystem(const std::string& packagePath);

// Throws CToolException unless the stub is a console-subsystem image (sfxpack create --console).
void RequireConsoleStub(const std::string& image, const std::string& stubPath);

}  // namespace sfxpack

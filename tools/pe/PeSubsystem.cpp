// The Subsystem field of a PE image's optional header.
#include "tools/pe/PeSubsystem.h"

#include "tools/common/ByteView.h"
#include "tools/common/FileBytes.h"
#include "tools/common/ToolException.h"
#include "tools/pe/PeFormat.h"

namespace sfxpack {

namespace {

// In the optional header, the same in PE32 and PE32+.
constexpr std::uint32_t kSubsystemOffset = 68;
constexpr std::uint16_t kSubsystemWindowsGui = 2;  // IMAGE_SUBSYSTEM_WINDOWS_GUI
constexpr std::uint16_t kSubsystemWindowsCui = 3;  // IMAGE_SUBSYSTEM_WINDOWS_CUI
// The DOS header, the PE header and the optional header lie well inside the first 4 KiB of
// every image a linker writes.
constexpr std::uint32_t kHeaderBytes = 4096;

}  // namespace

std::optional<PeSubsystem> ReadPeSubsystem(const std::string& bytes) {
    const ByteView view(bytes, "the launcher image");
    using namespace peformat;
    if (!view.Holds(0, dosheader::kFixedSize) || view.U16(0) != dosheader::kSignature)
        return std::nullopt;
    const std::uint32_t peOffset = view.U32(dosheader::kPeHeaderPointerOffset);
    const std::uint64_t field =
        std::uint64_t{peOffset} + kPeSignatureSize + coffheader::kFixedSize + kSubsystemOffset;
    if (!view.Holds(peOffset, kPeSignatureSize) || view.U32(peOffset) != kPeSignature ||
        !view.Holds(field, 2))
        return std::nullopt;
    switch (view.U16(field)) {
        case kSubsystemWindowsGui:
            return PeSubsystem::gui;
        case kSubsystemWindowsCui:
            return PeSubsystem::console;
        default:
            return PeSubsystem::other;
    }
}

std::optional<std::string> SubsystemName(const std::optional<PeSubsystem>& subsystem) {
    if (subsystem == PeSubsystem::gui) return std::string("gui");
    if (subsystem == PeSubsystem::console) return std::string("console");
    return std::nullopt;
}

std::optional<PeSubsystem> ReadPackageSubsystem(const std::string& packagePath) {
    return ReadPeSubsystem(ReadFileBytes(packagePath, kHeaderBytes));
}

void RequireConsoleStub(const std::string& image, const std::string& stubPath) {
    const std::optional<PeSubsystem> subsystem = ReadPeSubsystem(image);
    if (subsystem == PeSubsystem::console) return;
    throw CToolException("--console needs a console launcher image, and " + stubPath + " is " +
                         (subsystem == PeSubsystem::gui ? std::string("a GUI image")
                                                        : std::string("no console image")) +
                         "; give --stub launcher-console.exe");
}

}  // namespace sfxpack

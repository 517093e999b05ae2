// Exit codes and user messages of runs that fail.
#include "launcher/RunFailure.h"

#include "platform/Exception.h"
#include "zip/archive/ZipException.h"

namespace {

// Limit, in characters, on the system's text taken into a message; substr cuts anything longer.
constexpr std::size_t kLongestFileErrorText = 1000;

}  // namespace

int ExitCodeOfEntryFailure(const CException& failure) {
    // An archive-layer failure ends with the password code only when the cause is a bad password;
    // every other cause counts as corruption.
    if (const auto* zipFailure = dynamic_cast<const CZipException*>(&failure))
        return zipFailure->cause == CZipException::badPassword ? kExitInvalidPassword
                                                               : kExitFileCorrupt;
    if (const auto* fileFailure = dynamic_cast<const CFileException*>(&failure))
        if (fileFailure->systemError != 0) return static_cast<int>(fileFailure->systemError);
    return kExitFileCorrupt;
}

std::optional<std::string> ArchiveOpenFailureMessage(const CException& failure) {
    if (const auto* zipFailure = dynamic_cast<const CZipException*>(&failure))
        return zipFailure->GetDescription();
    if (const auto* fileFailure = dynamic_cast<const CFileException*>(&failure))
        return fileFailure->GetErrorMessage().substr(0, kLongestFileErrorText);
    // Empty when the failure carries no text the user should see; the caller then decides what to
    // show.
    return std::nullopt;
}

std::string EntryFailureMessage(const CException& failure, const std::string& entryName) {
    // A file the system could not write is no fault of the package: say what the system said.
    const bool writeFailed = dynamic_cast<const CFileException*>(&failure) != nullptr;
    std::string text = writeFailed ? "The package could not be extracted." : kDamagedPackageMessage;
    std::string reason = failure.GetErrorMessage().substr(0, kLongestFileErrorText);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return text + "\n\n" + entryName + ": " + reason;
}

std::string ProgramNotFoundMessage(const std::string& run) {
    // The Run text is inserted as given, without quoting or trimming.
    return "The program " + run + " is not in the package.";
}

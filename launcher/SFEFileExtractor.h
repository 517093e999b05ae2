// CSFEFileExtractor: the extraction driver; for now it finds the package's configuration block in
// the launcher's own file and answers the popup question.
#pragma once

#include <string>

class CSFEFileExtractor {
  public:
    // Takes the launcher's own path; shows "Could not get module name" when the system cannot
    // tell it, and goes on with an empty path.
    CSFEFileExtractor();
    // Works on another package file (tools and tests).
    explicit CSFEFileExtractor(std::string packagePath);
    virtual ~CSFEFileExtractor() = default;
    CSFEFileExtractor(const CSFEFileExtractor&) = delete;
    CSFEFileExtractor& operator=(const CSFEFileExtractor&) = delete;

    // The configuration block text; empty when the file cannot be read or has no data segment
    // (the latter shows "Data segment not found.").
    std::string FindDataSegment();
    // True when the configuration block asks for no progress popup (Prog reads as 0).
    bool IsProgressHidden();

    std::string modulePath;
};

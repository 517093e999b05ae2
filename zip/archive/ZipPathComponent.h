// Splits a path into prefix, drive, folder, title and extension, and joins the parts back.
#pragma once

#include <string>

class CZipPathComponent {
public:
    CZipPathComponent() = default;
    explicit CZipPathComponent(const std::string& path) { SplitPath(path); }
    virtual ~CZipPathComponent() = default;

    void SplitPath(const std::string& path);

    // prefix + drive + ("\" when drive and folder are both set) + folder
    std::string GetFolderPath() const;
    // title + ("." + extension when there is one)
    std::string GetFileName() const;
    // folder + ("\" when folder and file name are both set) + file name
    std::string GetPathWithoutDrive() const;
    const std::string& GetFileTitle() const { return title; }
    const std::string& GetFileExt() const { return extension; }
    const std::string& GetFileDrive() const { return drive; }
    const std::string& GetFilePrefix() const { return prefix; }
    const std::string& GetFileDir() const { return folder; }

    // True when a path taken relative to a folder names a plain file or folder inside it: not
    // absolute, no parent-folder component, no ":" (a drive or an alternate data stream), no NUL
    // (the system would end the path there) and no component that Windows takes for a device
    // (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, with or without an extension).
    static bool StaysInsideFolder(const std::string& relativePath);

private:
    std::string folder;
    std::string title;
    std::string extension;
    std::string drive;
    std::string prefix;
};

// The reading half of the FileSystem seam over std::filesystem, for the
// checker's command-line program on Linux, macOS or Windows. Paths come in the
// installer's form ("dist\Package\*.*"): backslashes are taken as separators and
// names are matched ignoring letter case, as Windows does, so a distribution
// checked on Linux is read as Setup.exe will read it. Everything that would
// change a file is refused: the checker changes nothing.
#pragma once

#include "platform/FileSystem.h"
#include "platform/Registry.h"

namespace orvik::tools {

class NativeFileSystem final : public platform::FileSystem {
public:
    long List(const std::string& pattern, std::vector<platform::FindEntry>& entries) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    std::uint32_t GetAttributes(const std::string& path) override;
    long ReadFile(const std::string& path, std::string& bytes) override;

    bool SetAttributes(const std::string&, std::uint32_t) override { return false; }
    // No short names here: an existing path is its own long name.
    std::string LongPathName(const std::string& path) override {
        return GetAttributes(path) == platform::kInvalidAttributes ? std::string() : path;
    }
    long CopyFile(const std::string&, const std::string&, bool) override { return platform::kErrorAccessDenied; }
    long CopyFileAs(const std::string&, const std::string&, std::uint32_t, std::optional<std::uint32_t>,
                    const CopiedBytes&) override {
        return platform::kErrorAccessDenied;
    }
    long DeleteFile(const std::string&) override { return platform::kErrorAccessDenied; }
    long ReplaceFile(const std::string&, const std::string&) override { return platform::kErrorAccessDenied; }
    long MoveFile(const std::string&, const std::string&) override { return platform::kErrorAccessDenied; }
    long CreateFolder(const std::string&) override { return platform::kErrorAccessDenied; }
    long RemoveFolder(const std::string&) override { return platform::kErrorAccessDenied; }
    std::unique_ptr<platform::FileHandle> OpenForUpdate(const std::string&, long& error) override {
        error = platform::kErrorAccessDenied;
        return nullptr;
    }
    long WriteFile(const std::string&, const std::string&) override { return platform::kErrorAccessDenied; }
    std::optional<std::uint64_t> ClusterBytes(const std::string&) override { return std::nullopt; }
    std::optional<std::uint64_t> FreeBytes(const std::string&) override {
        return std::nullopt;
    }  // nothing is copied here
};

// Whether Name matches Mask ("*" any run, "?" one character; "*.*" everything), ignoring letter case.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace orvik::tools

// The file system seam over the Win32 wide file functions: paths come in the
// system code page and go to Windows in LongPathForm (LongPath.h).
#pragma once

#include "platform/FileSystem.h"

namespace orvik::platform::win32 {

// Passes each request to Windows and reports failure through the return value or an error
// argument. Both copy methods that take attributes share one buffer, so they must not run at the
// same time on one object.
class Win32FileSystem final : public FileSystem {
public:
    // A missing folder counts as success with no entries; after an error midway, the entries read
    // so far stay.
    long List(const std::string& pattern, std::vector<FindEntry>& entries) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    // Gives 0xFFFFFFFF on failure, which has every bit set, so compare with that before testing a
    // flag.
    std::uint32_t GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::string LongPathName(const std::string& path) override;
    long CopyFile(const std::string& from, const std::string& to, bool overwrite) override;
    long CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                    std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) override;
    // Fills the temporary file, then renames it through its open handle, or by MoveFile where that
    // is unsupported; an existing target makes it fail.
    long CopyFileIntoPlace(const std::string& from, const std::string& temporary, const std::string& to,
                           std::uint32_t attributes, std::optional<std::uint32_t> dosTime,
                           const CopiedBytes& copied) override;
    long DeleteFile(const std::string& path) override;
    long ReplaceFile(const std::string& from, const std::string& to) override;
    long MoveFile(const std::string& from, const std::string& to) override;
    long CreateFolder(const std::string& path) override;
    long RemoveFolder(const std::string& path) override;
    std::unique_ptr<FileHandle> OpenForUpdate(const std::string& path, long& error) override;
    // Above 0x7FFFFFFF bytes it returns kErrorNotEnoughMemory.
    long ReadFile(const std::string& path, std::string& bytes) override;
    long WriteFile(const std::string& path, const std::string& bytes) override;
    std::optional<std::uint64_t> FreeBytes(const std::string& path) override;
    // Sectors per cluster times bytes per sector: 8 * 512 = 4096.
    std::optional<std::uint64_t> ClusterBytes(const std::string& root) override;

private:
    // Sized to 256 KB by the first copy.
    std::vector<char> copyBuffer_;  // CopyFileAs's, kept from one file to the next
};

}  // namespace orvik::platform::win32

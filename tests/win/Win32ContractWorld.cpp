// The contract suite's world for the Win32 platform: the real services with a
// sandboxed registry, a scratch folder, Wine's trash and file locks held by
// this process.
#include <map>
#include <stdexcept>

#include "common/Text.h"
#include "contract/ContractWorld.h"
#include "platform/win32/Win32Platform.h"
#include "win/Sandbox.h"

namespace orvik::contract {
namespace {

namespace pw = platform::win32;

class Win32ContractWorld final : public ContractWorld {
public:
    Win32ContractWorld() : scratch_("OrvikContract"), sortedByName_(wintest::RunningUnderWine()) {
        // Without the sandbox the tests would write into the real registry.
        if (!registry_.Ready()) throw std::runtime_error("registry sandbox could not be set up");
    }
    ~Win32ContractWorld() override {
        locks_.clear();
        trash_.Purge(scratch_.Path());
    }

    platform::Platform& Get() override { return platform_.Get(); }
    std::string ScratchDir() override { return scratch_.Path(); }

    // Wine keeps a key's values sorted by name; Windows lists them in the order
    // they were created.
    bool ValuesSortedByName() const override { return sortedByName_; }

    void SetLastWriteDosTime(const std::string& path, unsigned dosTime) override {
        FILETIME local{};
        FILETIME utc{};
        if (!::DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFFu), &local) ||
            !::LocalFileTimeToFileTime(&local, &utc)) {
            return;
        }
        pw::UniqueFile file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (file) ::SetFileTime(file.Get(), nullptr, nullptr, &utc);
    }

    bool RecycleBinHolds(const std::string& fileName) override {
        // Recycled files of these tests come from the scratch folder or below it.
        const std::string name = ExtractFileName(fileName);
        const std::string folder = ExtractFilePath(fileName);
        return trash_.Holds(folder.empty() ? scratch_.Path() : RemoveBackslash(folder), name);
    }

    void LockFile(const std::string& path, bool locked) override {
        if (!locked) {
            locks_.erase(path);
            return;
        }
        pw::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) locks_[path] = std::move(file);
    }

private:
    wintest::RegistrySandbox registry_;
    wintest::ScratchFolder scratch_;
    wintest::WineTrash trash_;  // made before any test recycles
    pw::Win32Platform platform_;
    std::map<std::string, pw::UniqueFile> locks_;
    bool sortedByName_;
};

}  // namespace

std::unique_ptr<ContractWorld> MakeContractWorld() { return std::make_unique<Win32ContractWorld>(); }

}  // namespace orvik::contract

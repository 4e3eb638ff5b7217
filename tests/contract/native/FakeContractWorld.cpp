// The contract suite's world natively: the in-memory platform.
#include "contract/ContractWorld.h"
#include "support/CodePage1252.h"
#include "support/FakePlatform.h"

namespace orvik::contract {

namespace {

// Owns a single FakePlatform and hands it out by reference, so handles and references taken from
// Get() must not be used after the world is gone. All state lives in memory and disappears with
// it.
class FakeContractWorld final : public ContractWorld {
public:
    FakeContractWorld() {
        // Creates the parent C:\\Scratch as well, so the folder exists and is empty before the
        // first test step.
        fake_.Files().AddFolder(kScratch);
        fake_.Shell().environment["APPDATA"] = "C:\\Users\\Tester\\AppData\\Roaming";
        fake_.Shell().environment["TEMP"] = "C:\\Users\\Tester\\AppData\\Local\\Temp";
        // As on Windows, the running program is among the running ones.
        fake_.Shell().runningPrograms = {"C:\\Windows\\explorer.exe", fake_.Shell().programPath};
    }

    platform::Platform& Get() override { return fake_.Platform(); }
    std::string ScratchDir() override { return kScratch; }
    bool ValuesSortedByName() const override { return false; }

    void SetLastWriteDosTime(const std::string& path, unsigned dosTime) override {
        fake_.Files().SetDosTime(path, dosTime);
    }

    // Compares only the last path component, ignoring case: "C:\\X\\Old.txt" in the bin answers to
    // "old.txt". The folder a file came from plays no part.
    bool RecycleBinHolds(const std::string& fileName) override {
        const std::u16string wanted = testing::cp1252::FoldedKey(fileName);
        for (const auto& path : fake_.Shell().recycledFiles) {
            const size_t cut = path.find_last_of("\\/");
            // A path without a separator is already a bare name.
            const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
            if (testing::cp1252::FoldedKey(name) == wanted) return true;
        }
        return false;
    }

    void LockFile(const std::string& path, bool locked) override { fake_.Files().SetLocked(path, locked); }

private:
    static constexpr const char* kScratch = "C:\\Scratch\\Contract";
    testing::FakePlatform fake_;
};

}  // namespace

std::unique_ptr<ContractWorld> MakeContractWorld() { return std::make_unique<FakeContractWorld>(); }

}  // namespace orvik::contract

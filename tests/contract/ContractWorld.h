// The platform contract suite runs one set of tests against each platform
// implementation: natively against the in-memory one, and under Wine against
// the Win32 one. Each build supplies MakeContractWorld().
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace orvik::contract {

class ContractWorld {
public:
    virtual ~ContractWorld() = default;
    virtual platform::Platform& Get() = 0;
    // An empty scratch folder (Windows path, no trailing backslash) that the world removes.
    virtual std::string ScratchDir() = 0;
    // HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are sandboxed: tests may write below
    // "Software\OrvikContract" in either root; the world removes it afterwards.
    // True where the platform lists a key's values sorted by name (Wine) instead
    // of in creation order (Windows and the in-memory platform).
    virtual bool ValuesSortedByName() const = 0;
    // Sets a file's last-write time through a side channel (not the seam), for time tests.
    virtual void SetLastWriteDosTime(const std::string& path, unsigned dosTime) = 0;
    // Makes the recycle bin usable (Wine needs its trash folders); returns a check
    // that tells whether a file of that name arrived in the bin.
    virtual bool RecycleBinHolds(const std::string& fileName) = 0;
    // Holds a file open without sharing, as another process would (for locked-file tests).
    virtual void LockFile(const std::string& path, bool locked) = 0;
};

std::unique_ptr<ContractWorld> MakeContractWorld();

}  // namespace orvik::contract

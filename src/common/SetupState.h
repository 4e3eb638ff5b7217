// The process-wide values of one Setup run, owned by the program and passed to
// whoever needs them (no mutable globals: every test builds a fresh one).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

struct SetupState {
    // Install log counters: the number of the last entry of each prefix written in this run.
    int DirCount = 0;
    int FileCount = 0;
    int PackageCount = 0;
    int ComponentCount = 0;
    int HelpCount = 0;
    int Win64PackageCount = 0;  // design packages registered for the 64-bit IDE
    // Packages taken out of the IDEs' Disabled Packages lists, and entries put
    // on the IDEs' own PATH (32-bit IDE, then the 64-bit one).
    int DisabledPackageCount = 0;
    int DisabledPackage64Count = 0;
    int IdePathCount = 0;
    int IdePath64Count = 0;
    int ReplacedCount = 0;  // files that were in the way of the copy, kept aside
    // Known Packages values (32- and 64-bit) that were there before this run registered them.
    int PackageWasCount = 0;
    int Win64PackageWasCount = 0;
    // Lines of the IDE's OpenHelp files that named a help file before this run registered it.
    int HelpWasCount = 0;
    // Files sent to the recycle bin by the current removal.
    int RecycledCount = 0;
    // Bytes of the files the current install run has copied (the size its
    // Programs and Features entry shows).
    std::uint64_t CopiedBytes = 0;
    // Files the removal found changed but could not send to the recycle bin:
    // left where they are, and named to the user.
    std::vector<std::string> KeptFiles;
    // Set while the Packages group or a PACKAGE line is handled.
    bool PackageMode = false;
    // Receives every paragraph for the finish page.
    std::function<void(const std::string&)> MessageHook;
    // The IDE vendor's folder name in registry keys and the per-user settings path.
    std::string RegistryVendor = "Embarcadero";
    // The IDE's -r profile the settings go to (HKCU\Software\<vendor>\<Profile>\<version>);
    // empty for the default one, BDS.
    std::string Profile;

    // Observes every status text and finish paragraph (the unattended run's log).
    std::function<void(const std::string& kind, const std::string& text)> Trace;

    void SendMessage(const std::string& text) const {
        if (MessageHook) MessageHook(text);
    }
    void SendStatus(const std::string& text) const {
        if (Trace) Trace("status", text);
    }
    void SendParagraph(const std::string& text) const {
        if (Trace) Trace("finish", text);
    }
    void SendTrace(const std::string& kind, const std::string& text) const {
        if (Trace) Trace(kind, text);
    }
};

// Sets PackageMode for one piece of work (the Packages group, a PACKAGE line)
// and clears it again, whatever happens.
class PackageModeScope {
public:
    explicit PackageModeScope(SetupState& state) : state_(state) { state_.PackageMode = true; }
    ~PackageModeScope() { state_.PackageMode = false; }
    PackageModeScope(const PackageModeScope&) = delete;
    PackageModeScope& operator=(const PackageModeScope&) = delete;

private:
    SetupState& state_;
};

}  // namespace orvik

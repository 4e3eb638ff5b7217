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

}  // namespace orvik

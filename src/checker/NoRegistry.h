// A registry with no keys, and a shell and user interface that do nothing:
// what the IDE model sees on a machine without any IDE (the checker's native
// program, which has no Windows to ask).
#pragma once

#include "platform/Platform.h"

namespace orvik::checker {

// One template serves both character widths. Reads answer that nothing is there, enumerations that
// they are at their end, and writes that access is denied, so a caller takes its normal path for a
// missing key and cannot believe that something was stored.
template <class Char>
class NoRegistryOf final : public platform::BasicRegistry<Char> {
public:
    using String = typename platform::BasicRegistry<Char>::String;
    // The key passed in is left as it was, so the result code is the one thing a caller may go by.
    long OpenKey(platform::RootKey, const String&, platform::KeyAccess, platform::RegKey&) override {
        return platform::kErrorFileNotFound;
    }
    long OpenSubKey(platform::RegKeyHandle&, const String&, platform::KeyAccess, platform::RegKey&) override {
        return platform::kErrorFileNotFound;
    }
    // A failure and not a silent success: a caller that went on would work with a key that was
    // never opened.
    long CreateKey(platform::RootKey, const String&, platform::RegKey&) override {
        return platform::kErrorAccessDenied;
    }
    long CreateSubKey(platform::RegKeyHandle&, const String&, platform::RegKey&) override {
        return platform::kErrorAccessDenied;
    }
    // No key can be opened or created here, so the calls that take a key handle have no valid one
    // to work on. They still answer in the same way.
    long QueryValue(platform::RegKeyHandle&, const String&, platform::RegValue&) override {
        return platform::kErrorFileNotFound;
    }
    // Ends a loop over the values at index 0; another error code could be taken for a failed read.
    long EnumValue(platform::RegKeyHandle&, std::uint32_t, platform::RegNamedValue<Char>&) override {
        return platform::kErrorNoMoreItems;
    }
    long EnumKey(platform::RegKeyHandle&, std::uint32_t, String&) override { return platform::kErrorNoMoreItems; }
    long SetValue(platform::RegKeyHandle&, const String&, std::uint32_t, const std::string&) override {
        return platform::kErrorAccessDenied;
    }
    // Deleting is refused too, and does not answer that the value is already gone.
    long DeleteValue(platform::RegKeyHandle&, const String&) override { return platform::kErrorAccessDenied; }
    long DeleteKey(platform::RootKey, const String&) override { return platform::kErrorAccessDenied; }
    long DeleteSubKey(platform::RegKeyHandle&, const String&) override { return platform::kErrorAccessDenied; }
};
using NoRegistry = NoRegistryOf<char>;
using NoRegistryW = NoRegistryOf<wchar_t>;

// Answers every question with nothing: false, an empty text or an empty list. Code that asks for
// an environment variable or a Windows folder gets an empty text and has to cope with it.
class NoShell final : public platform::Shell {
public:
    bool RecycleFile(const std::string&) override { return false; }
    bool FindTopWindow(const std::string&) override { return false; }
    std::vector<std::string> RunningProgramPaths() override { return {}; }
    bool StartProgram(const std::string&) override { return false; }
    bool CreateShortcut(const platform::ShortcutSpec&) override { return false; }
    std::string WindowsDir() override { return {}; }
    std::string SystemDir() override { return {}; }
    std::string GetEnv(const std::string&) override { return {}; }
    // Without elevation, code that asks has no reason to try work that needs it.
    bool IsElevated() override { return false; }
    std::string ProgramPath() override { return {}; }
    std::vector<std::string> Arguments() override { return {}; }
    // ASCII only: the checker's texts are never converted for the registry here.
    std::wstring ToWide(const std::string& text) override { return std::wstring(text.begin(), text.end()); }
    // Works character by character, so the length stays the same: "A" is kept, while "é" (0xE9) is
    // not below 0x80 and becomes "?".
    std::string ToAnsi(const std::wstring& text) override {
        std::string out;
        for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    std::string ErrorText(long) override { return {}; }
    // The checker does no work that would need one.
    std::unique_ptr<platform::UserClaim> ClaimForUser(const std::string&) override { return nullptr; }
    // The clock stands still: a wait that measures elapsed ticks with this shell would not see its
    // time run out.
    std::uint64_t TickCount() override { return 0; }
    platform::LocalTime Now() override { return {}; }
    std::string UserName() override { return {}; }
};

class NoUserInterface final : public platform::UserInterface {
public:
    platform::MessageAnswer ShowMessage(const std::string&, const std::string&, platform::MessageIcon,
                                        platform::MessageButtons) override {
        // Cancel is the answer that agrees to nothing, whichever buttons were offered.
        return platform::MessageAnswer::Cancel;
    }
    // No value, as after a cancelled dialog, which differs from an empty path.
    std::optional<std::string> BrowseForFolder(const std::string&) override { return std::nullopt; }
};

}  // namespace orvik::checker

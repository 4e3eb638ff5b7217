// Shell and system services over shell32, user32, kernel32 and COM.
#pragma once

#include <string>
#include <vector>

#include "platform/Shell.h"

namespace orvik::platform::win32 {

class Win32Shell final : public Shell {
public:
    bool RecycleFile(const std::string& path) override;
    bool FindTopWindow(const std::string& title) override;
    std::vector<std::string> RunningProgramPaths() override;
    bool StartProgram(const std::string& commandLine) override;
    bool CreateShortcut(const ShortcutSpec& spec) override;
    std::string WindowsDir() override;
    std::string SystemDir() override;
    std::string GetEnv(const std::string& name) override;
    bool IsElevated() override;
    std::string ProgramPath() override;
    std::vector<std::string> Arguments() override;
    std::wstring ToWide(const std::string& text) override;
    std::string ToAnsi(const std::wstring& text) override;
    std::string ErrorText(long error) override;
    std::unique_ptr<UserClaim> ClaimForUser(const std::string& name) override;
    std::uint64_t TickCount() override;
    LocalTime Now() override;
    std::string UserName() override;
};

// A command line cut into arguments by the C runtime's rules (quotes, backslashes
// before quotes); the first entry is the program. Empty text gives no entries.
std::vector<std::string> SplitCommandLine(const std::wstring& commandLine);

}  // namespace orvik::platform::win32

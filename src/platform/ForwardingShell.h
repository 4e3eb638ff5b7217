// A shell that hands every call to an inner one: the base of the shells that
// answer a few calls their own way (the program's path, the Windows folder) or
// do a few differently (recycling in a transaction) and leave the rest to the
// shell they wrap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace orvik::platform {

class ForwardingShell : public Shell {
public:
    explicit ForwardingShell(Shell& inner) : inner_(inner) {}

    bool RecycleFile(const std::string& path) override { return inner_.RecycleFile(path); }
    bool FindTopWindow(const std::string& title) override { return inner_.FindTopWindow(title); }
    std::vector<std::string> RunningProgramPaths() override { return inner_.RunningProgramPaths(); }
    bool StartProgram(const std::string& commandLine) override { return inner_.StartProgram(commandLine); }
    bool CreateShortcut(const ShortcutSpec& spec) override { return inner_.CreateShortcut(spec); }
    std::string WindowsDir() override { return inner_.WindowsDir(); }
    std::string SystemDir() override { return inner_.SystemDir(); }
    std::string GetEnv(const std::string& name) override { return inner_.GetEnv(name); }
    bool IsElevated() override { return inner_.IsElevated(); }
    std::string ProgramPath() override { return inner_.ProgramPath(); }
    std::vector<std::string> Arguments() override { return inner_.Arguments(); }
    std::wstring ToWide(const std::string& text) override { return inner_.ToWide(text); }
    std::string ToAnsi(const std::wstring& text) override { return inner_.ToAnsi(text); }
    std::string ErrorText(long error) override { return inner_.ErrorText(error); }
    std::unique_ptr<UserClaim> ClaimForUser(const std::string& name) override { return inner_.ClaimForUser(name); }
    std::uint64_t TickCount() override { return inner_.TickCount(); }
    LocalTime Now() override { return inner_.Now(); }
    std::string UserName() override { return inner_.UserName(); }

protected:
    Shell& Inner() { return inner_; }

private:
    Shell& inner_;
};

}  // namespace orvik::platform

// Shell and system services: recycle bin, windows, programs, folders,
// environment, command line, shortcuts and the system code page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvik::platform {

struct ShortcutSpec {
    std::string linkPath;  // full path of the .lnk file
    std::string target;    // what the shortcut starts
    std::string arguments;
    std::string workingDir;
    std::string description;
};

// A moment of the local clock, with the offset of local time from UTC in force then.
struct LocalTime {
    int year = 1601, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int offsetMinutes = 0;  // local time minus UTC: +60 in Berlin's winter
};

// A name held by one owner at a time for the Windows user, in every session of theirs,
// released when the object goes (or its process ends, however it ends).
class UserClaim {
public:
    virtual ~UserClaim() = default;
};

class Shell {
public:
    virtual ~Shell() = default;

    // Sends a file to the recycle bin (delete with undo, no questions, no UI).
    virtual bool RecycleFile(const std::string& path) = 0;
    // Whether a top-level window with exactly this title exists.
    virtual bool FindTopWindow(const std::string& title) = 0;
    // Full paths of the program files of the running processes this user may
    // ask about (others are left out, not an error); empty when none can be listed.
    virtual std::vector<std::string> RunningProgramPaths() = 0;
    // Starts a program from a full command line, window shown normally.
    virtual bool StartProgram(const std::string& commandLine) = 0;
    // Creates a shell link through the shell's link object.
    virtual bool CreateShortcut(const ShortcutSpec& spec) = 0;

    virtual std::string WindowsDir() = 0;                     // without a trailing backslash
    virtual std::string SystemDir() = 0;                      // without a trailing backslash
    virtual std::string GetEnv(const std::string& name) = 0;  // empty when unset
    // Whether the program runs with an administrator's rights (an elevated
    // token): only then may it write below HKEY_LOCAL_MACHINE, Program Files and
    // the Windows folder.
    virtual bool IsElevated() = 0;

    // The program's own full path, and its arguments (without the program name).
    virtual std::string ProgramPath() = 0;
    virtual std::vector<std::string> Arguments() = 0;

    // System code page <-> UTF-16 (wchar_t holds UTF-16 code units on Windows).
    virtual std::wstring ToWide(const std::string& text) = 0;
    virtual std::string ToAnsi(const std::wstring& text) = 0;

    // The system's text for a Win32 error code ("The system cannot find the file specified.").
    virtual std::string ErrorText(long error) = 0;

    // Claims a name for this Windows user: while the claim lives, every other claim of the name,
    // from this process or another, in any session of the same user, gets none; another user's
    // claim of the name is apart. Empty when another owner holds it, or when the claim
    // cannot be made (a holder that this process may not even open counts as one). Names are
    // compared case-sensitively, as Windows compares object names.
    virtual std::unique_ptr<UserClaim> ClaimForUser(const std::string& name) = 0;

    // Milliseconds of a steady clock (since start-up); only differences count.
    // It paces how often long work shows its progress.
    virtual std::uint64_t TickCount() = 0;

    // The local date and time now (the run's log, the entry's install date).
    virtual LocalTime Now() = 0;
    // The Windows user the program runs as, "DOMAIN\name"; empty when unknown.
    virtual std::string UserName() = 0;
};

}  // namespace orvik::platform

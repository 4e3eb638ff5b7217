// The add-on script (tessel\Setup.dat) read as the add-on installer reads it:
// each line's word and argument, the last line that is never carried out, and
// and the lines the installer refuses by its own rules (copies and links that
// would reach outside the add-on's folders).
#include <algorithm>
#include <vector>

#include "addon/ScriptRules.h"
#include "addon/TesselSetup.h"
#include "checker/Checks.h"
#include "common/Text.h"

namespace orvik::checker {

namespace {

// Relative to one IDE's part of the distribution. With dist.Prefix in front it serves both to find
// the script and to name it in the findings.
const char* const kScript = "tessel\\Setup.dat";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Plain files of the tessel folder the pattern matches.
int Matches(Distribution& dist, const std::string& pattern) {
    // Folders, and names that begin with a dot, do not count, so a pattern that finds nothing else
    // gives 0, which CopyFile reports as matching no file.
    int count = 0;
    for (const platform::FindEntry& entry : dist.Files.Find(dist.Path(dist.Prefix + "tessel\\") + pattern))
        if (!entry.IsFolder() && !entry.name.empty() && entry.name.front() != '.') ++count;
    return count;
}

// Follows one script from top to bottom and remembers what earlier lines did. The calls must come
// in this order: Refused for each refused line, Line for the others in ascending order, LastLine,
// then Finish. Line looks its number up among the refused ones, LINKAS is judged by the copies
// seen before it, and Finish by the whole script.
class ScriptChecker {
public:
    explicit ScriptChecker(Distribution& dist) : dist_(dist) {}

    // A line the installer refuses (its own rules) stops the whole script.
    void Refused(const addon::RefusedLine& line) {
        // Remembered so that Line passes over this number. A refused COPYFILE therefore sets
        // neither remover_ nor copied_.
        refused_.push_back(line.number);
        Add(line.number, Severity::Error,
            Quoted(Trim(line.text)) + " is refused by the installer (" + line.reason +
                "): the add-on installs nothing and Setup ends with exit code 6");
    }

    // Takes the untrimmed text, since ParseCommand must judge it with its blanks; the trimmed copy
    // serves only Unknown. Numbers count from 1.
    void Line(const std::string& raw, int number) {
        if (std::find(refused_.begin(), refused_.end(), number) != refused_.end()) return;
        const addon::ScriptCommand command = addon::ParseCommand(raw);
        const std::string trimmed = Trim(raw);
        if (command.code == addon::TCommand::Unknown) {
            Unknown(raw, trimmed, number);
            return;
        }
        if (command.argument.size() >= 1000) Add(number, Severity::Warning, "the argument is cut at 1000 characters");
        if (command.code == addon::TCommand::CopyFile) CopyFile(command.argument, number);
        if (command.code == addon::TCommand::LinkAs) LinkAs(number);
    }

    // Only a recognised command is worth an error here, since a comment or blank line loses
    // nothing by being skipped. The line never reaches CopyFile, so a COPYFILE=voRuzedi.exe
    // standing last leaves remover_ false and Finish warns as well.
    void LastLine(const std::string& raw, int number) {
        const addon::ScriptCommand command = addon::ParseCommand(raw);
        if (command.code != addon::TCommand::Unknown)
            Add(number, Severity::Error,
                "the last line of the script is never carried out: " + Quoted(Trim(raw)) +
                    " does nothing; end the script with a comment line");
    }

    void Finish() {
        if (!remover_)
            Add(0, Severity::Warning,
                "no COPYFILE=voRuzedi.exe: the add-on gets no Programs and Features entry and cannot be removed");
    }

private:
    void Add(int line, Severity level, const std::string& text) {
        dist_.Out.Add(dist_.Prefix + kScript, line, level, text);
    }

    // Sorts out lines that are no command, from the most certain mistake to the least: byte-order
    // mark, blank or comment, command word without "=", misspelt command, and finally plain text.
    // The first case that fits ends the search, so a line gets at most one finding here.
    void Unknown(const std::string& raw, const std::string& trimmed, int number) {
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) {
            // The mark is three bytes long, so substr(3) is the line as it was meant. When that is
            // a command, the mark costs the script this command; when it is a comment or blank,
            // nothing is lost and nothing is reported.
            if (addon::ParseCommand(raw.substr(3)).code != addon::TCommand::Unknown)
                Add(1, Severity::Error,
                    "byte-order mark at the start: the first line's command is not recognised and is skipped; save "
                    "as ANSI, or begin with a comment line");
            return;
        }
        if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') return;
        const std::string word = UpperAscii(Trim(TextBefore(trimmed, "=")));
        for (const char* known :
             {"PLUGIN", "TITLE", "LINKAS", "ONERROR", "ONSUCCESS", "MESSAGE", "DELETE", "COPYFILE"}) {
            // The trimmed text equals the command word and yet ParseCommand did not know the raw
            // line, so the blanks around it are to blame. The message quotes the raw text to make
            // them visible.
            if (raw.find('=') == std::string::npos && UpperAscii(trimmed) == known) {
                Add(number, Severity::Warning,
                    Quoted(raw) + " has blanks around a word without \"=\": it is no command; write " + known + "=");
                return;
            }
            // A command word inside a longer one hints at a slip: COPYFILES contains COPYFILE, and
            // the message suggests that. The first word in the list that fits is the one
            // suggested.
            if (word.find(known) != std::string::npos) {
                Add(number, Severity::Warning,
                    Quoted(word) + " is not a command (" + known + "?): the line is skipped");
                return;
            }
        }
        // Only a note, because free text without a marker may well be meant as a comment.
        Add(number, Severity::Note, Quoted(trimmed) + " is not a command: the line is skipped (a comment?)");
    }

    // Checks one COPYFILE argument against the shipped tessel folder and updates the two flags
    // that LinkAs and Finish read.
    void CopyFile(const std::string& pattern, int number) {
        if (SameTextAscii(ExtractFileName(pattern), "voRuzedi.exe")) {
            // Not copied like the others: it installs the remover and writes the entry.
            remover_ = true;
            // remover_ is already set, so a script that names an absent remover gets this warning
            // and not the one from Finish too. copied_ stays as it was: the remover alone gives
            // LINKAS nothing to link to.
            if (!dist_.Files.FileExists(dist_.Path(dist_.Prefix + "tessel\\voRuzedi.exe")))
                Add(number, Severity::Warning,
                    "tessel\\voRuzedi.exe is not shipped: the add-on gets no Programs and Features entry");
            return;
        }
        // The installer would stop here, but the check goes on with the following lines so that
        // one pass shows their faults too.
        if (Matches(dist_, pattern) == 0) {
            Add(number, Severity::Error,
                "COPYFILE " + Quoted(pattern) +
                    " matches no file of the tessel folder: the script stops there and "
                    "Setup ends with exit code 6");
            return;
        }
        copied_ = true;
        const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
        if (pattern.find_first_of("\\/") != std::string::npos)
            Add(number, Severity::Warning,
                "COPYFILE " + Quoted(pattern) + " holds a folder: the files land directly in the add-on's folder");
        // A plain "tessel.dll" passes, while "*.dll" is reported for its wildcard. "bin\x.dll"
        // gets this warning besides the one about the folder.
        if (LowerAscii(ExtractFileExt(pattern)) == ".dll" && (wildcard || pattern.find('\\') != std::string::npos))
            Add(number, Severity::Warning,
                "COPYFILE " + Quoted(pattern) +
                    " records the DLL by this pattern: the installed DLL is not found "
                    "next time and the add-on is offered on every installation");
    }

    // Depends on the lines arriving in script order: a COPYFILE further down does not help this
    // one.
    void LinkAs(int number) {
        if (!copied_)
            Add(number, Severity::Warning, "LINKAS before any COPYFILE: there is no file to link to, nothing happens");
    }

    Distribution& dist_;
    // Line numbers, counted from 1.
    std::vector<int> refused_;
    // The script names the remover, whether or not the file is shipped.
    bool remover_ = false;
    // Some earlier COPYFILE, other than the remover's, matched at least one file.
    bool copied_ = false;
};

}  // namespace

// Works on the tessel folder under dist.Prefix. With neither script nor DLL there is no add-on and
// nothing is reported; a script without its DLL is warned about and still checked in full.
void CheckAddOnScript(Distribution& dist) {
    const std::string script = dist.Prefix + kScript;
    const std::string path = dist.Path(script);
    const bool dllShipped = dist.Files.FileExists(dist.Path(dist.Prefix + "tessel\\tessel.dll"));
    std::string bytes;
    if (!dist.Files.FileExists(path)) {
        if (dllShipped)
            dist.Out.Add(script, 0, Severity::Error,
                         "missing, but tessel\\tessel.dll is shipped: the add-on is offered and fails "
                         "(\"Configuration file not found\", exit code 6)");
        return;
    }
    if (dist.Files.ReadFile(path, bytes) != platform::kErrorSuccess) {
        dist.Out.Add(script, 0, Severity::Error, "cannot be read: the add-on fails (exit code 6)");
        return;
    }
    if (!dllShipped)
        dist.Out.Add(script, 0, Severity::Warning,
                     "no tessel\\tessel.dll beside it: the add-on is never offered, so the script never runs");
    StringList lines;
    lines.SetText(bytes);
    ScriptChecker checker(dist);
    // Must come before the loop over the lines, because Line skips only the numbers already
    // recorded.
    for (const addon::RefusedLine& line : addon::RefusedLines(bytes)) checker.Refused(line);
    // Stops one short of the end: of 5 lines, numbers 1 to 4 go to Line and number 5 to LastLine.
    // A script without lines reaches only Finish, which then warns about the missing remover.
    for (int i = 0; i + 1 < lines.Count(); ++i) checker.Line(lines.Get(i), i + 1);
    if (lines.Count() > 0) checker.LastLine(lines.Get(lines.Count() - 1), lines.Count());
    checker.Finish();
}

}  // namespace orvik::checker

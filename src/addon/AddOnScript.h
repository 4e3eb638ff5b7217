// Reading the add-on script (tessel\Setup.dat): lines of "WORD=argument"; the
// words are PLUGIN, TITLE, LINKAS, ONERROR, ONSUCCESS, MESSAGE, DELETE and
// COPYFILE, anything else is a comment. The file's last line is never carried
// out. Plain text handling only, so that tools checking a script read it
// exactly as the installer does.
#pragma once

#include <string>
#include <vector>

namespace orvik::addon {

// Command codes, numbered as in the command table; Unknown lines do nothing.
enum class TCommand { Plugin = 1, Title, LinkAs, OnError, OnSuccess, Message, Delete, CopyFile, Unknown };

struct ScriptCommand {
    TCommand code = TCommand::Unknown;
    std::string argument;
};

// Splits one script line: the word before the first "=" (trimmed, a to z
// upper-cased), the argument after it (its first 1000 characters, trimmed). A
// line without "=" is the word itself, untrimmed.
ScriptCommand ParseCommand(const std::string& line);

// The add-on script, read line by line.
class AddOnScript {
public:
    explicit AddOnScript(const std::string& bytes);
    // The next command; false at the end of the script. The line that ends the
    // file is read but reported as the end.
    bool ReadCommand(ScriptCommand& command);
    // The lines that are carried out (every line but the one that ends the file).
    int CommandLineCount() const { return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1; }
    // Line Number (from 1) of the file, as written.
    const std::string& Line(int number) const { return lines_.at(static_cast<size_t>(number - 1)); }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

// Every "#" turned into a carriage return (character 13 alone).
std::string BreakLines(std::string text);

// The version a PLUGIN or TITLE title ends with ("Tessel 2.1" and "Tessel v2.1.4"
// give "2.1" and "2.1.4"): the last word when it is digits and dots, beginning
// and ending with a digit, after an optional "v"; empty otherwise.
std::string VersionInTitle(const std::string& title);

}  // namespace orvik::addon

// Setup.ini read line by line as the program's two readers see it: the global
// lookup (the first line whose text before "=" names the key, unchanged, any
// letter case, anywhere in the file) and the section scan (trimmed lines below
// "[REGISTER]" or "[DELETE]").
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "checker/Checks.h"
#include "common/Text.h"

namespace orvik::checker {

namespace {

// GlobalKey returns the entry's spelling, not the file's, so "LANGUAGE=" and "Language=" count as
// one key in the maps and in the findings. A name outside this list is reported by GlobalLine as
// one Setup does not read.
constexpr std::array<std::string_view, 16> kGlobalKeys = {
    "Language", "Component",         "ComponentVersion", "Registry",        "LanguageVersion", "PrimaryDirectory",
    "DocType",  "AdditionalPalette", "DefaultPalette",   "RegistrySection", "Message",         "Message1",
    "Message2", "Message3",          "URLInfoAbout",     "HelpLink"};
// The keys Programs and Features shows as links.
constexpr std::array<std::string_view, 2> kLinkKeys = {"URLInfoAbout", "HelpLink"};

// Entries must be upper case, because SectionLine compares them exactly with an upper-cased word.
constexpr std::array<std::string_view, 4> kRegisterWords = {"COMPONENT", "PACKAGE", "PACKAGE64", "HELP"};
// FILE stands only here and PACKAGE64 only in the list above, so these two are the words that can
// earn the hint that they belong in the other section.
constexpr std::array<std::string_view, 4> kDeleteWords = {"FILE", "COMPONENT", "HELP", "PACKAGE"};

// Globals holds only until the first header; no header leads back to it. Other covers the lines
// below an unknown header, where the global lookup still finds keys, so Visit treats them like
// Globals.
enum class Where { Globals, Register, Delete, Other };

// The key's own spelling when Name is one the program looks up; empty otherwise.
std::string GlobalKey(std::string_view name) {
    // The name is compared untrimmed: "Language " matches nothing here, and GlobalLine relies on
    // that to tell a key with a blank before "=" from a good one.
    for (std::string_view key : kGlobalKeys)
        if (SameTextAscii(key, name)) return std::string(key);
    return {};
}

template <size_t N>
bool Listed(const std::array<std::string_view, N>& words, const std::string& word) {
    for (std::string_view known : words)
        if (known == word) return true;
    return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool StartsWithBytes(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Where the global lookup first finds a key, and what that line is.
struct FirstLine {
    int Line = 0;
    Where In = Where::Globals;
    // The text after "=" as it stands, blanks included, because they are part of the value.
    std::string Value;
};

// One object serves one pass over one file. Run fills first_, shadowing_ and seen_ line by line;
// ReportShadowing then reports what is left in shadowing_, so it has to be called last.
class LineChecker {
public:
    explicit LineChecker(Distribution& dist) : dist_(dist), file_(dist.Options.ConfigName) {}

    void Run() {
        const std::vector<std::string>& lines = dist_.Config.Lines();
        if (!lines.empty()) CheckEncoding(lines.front());
        for (size_t i = 0; i < lines.size(); ++i) Visit(lines[i], static_cast<int>(i) + 1);
    }

private:
    void Add(int line, Severity level, const std::string& text) { dist_.Out.Add(file_, line, level, text); }

    void CheckEncoding(const std::string& first) {
        if (StartsWithBytes(first, "\xFF\xFE") || StartsWithBytes(first, "\xFE\xFF")) {
            Add(1, Severity::Error, "saved as UTF-16: Setup reads 8-bit text and finds no key at all; save as ANSI");
            return;
        }
        if (!StartsWithBytes(first, "\xEF\xBB\xBF")) return;
        // The three bytes of the mark are cut off to see what the line would have been. Before a
        // blank line or free text nothing is lost; before "Language=..." or "[REGISTER]" the mark
        // hides a key or a header, which makes it an error.
        const std::string rest = Trim(first.substr(3));
        if (rest.empty() || (rest.find('=') == std::string::npos && rest.front() != '['))
            Add(1, Severity::Warning, "byte-order mark at the start of the file: harmless here, but save without it");
        else
            Add(1, Severity::Error,
                "byte-order mark at the start of the file: it becomes part of the first line, so " + Quoted(rest) +
                    " is not read; save as ANSI without a byte-order mark");
    }

    void Visit(const std::string& raw, int line) {
        const std::string trimmed = Trim(raw);
        if (trimmed.empty()) return;
        if (trimmed.front() == '[') {
            Header(trimmed, line);
            return;
        }
        // The first "=" splits the line, so "Message=a=b" has the value "a=b". NoteLookup must run
        // before GlobalLine, which asks first_ whether this line is the winner. It gets section
        // lines too, since the global lookup does not stop at headers.
        const size_t equals = raw.find('=');
        if (equals != std::string::npos) NoteLookup(raw, equals, line);
        if (where_ == Where::Register || where_ == Where::Delete)
            SectionLine(trimmed, line);
        else if (equals != std::string::npos)
            GlobalLine(raw, equals, line);
    }

    void Header(const std::string& trimmed, int line) {
        const std::string upper = UpperAscii(trimmed);
        if (upper == "[REGISTER]") {
            where_ = Where::Register;
        } else if (upper == "[DELETE]") {
            where_ = Where::Delete;
        } else {
            where_ = Where::Other;
            // Blanks are taken out to recognise a near miss: "[ Register ]" becomes "[REGISTER]",
            // and "[DELETE] old files" still begins with "[DELETE]". Neither passed the exact
            // comparison above, so the lines below such a header are lost.
            std::string squeezed;
            for (const char c : upper)
                if (c != ' ' && c != '\t') squeezed += c;
            if (StartsWithBytes(squeezed, "[REGISTER]") || StartsWithBytes(squeezed, "[DELETE]"))
                Add(line, Severity::Error,
                    "header " + Quoted(trimmed) + " opens no section: the lines below it do nothing; write " +
                        (StartsWithBytes(squeezed, "[REGISTER]") ? "[REGISTER]" : "[DELETE]") + " alone on its line");
            else
                Add(line, Severity::Warning,
                    "section " + trimmed + " is not read by Setup: the lines below it do nothing");
        }
        if (firstHeader_ == 0) firstHeader_ = line;
    }

    // The global lookup's view of every line with "=": the first line of each name wins.
    void NoteLookup(const std::string& raw, size_t equals, int line) {
        const std::string key = GlobalKey(std::string_view(raw).substr(0, equals));
        if (key.empty()) return;
        const std::string value = raw.substr(equals + 1);
        const auto found = first_.find(key);
        if (found == first_.end()) {
            first_[key] = {line, where_, value};
            // COMPONENT is a section word and, in another letter case, a global key, so such a
            // line can win the lookup. The entry is provisional: a later line for the key outside
            // the two sections turns it into the error below.
            if (where_ == Where::Register || where_ == Where::Delete) shadowing_.insert(key);
            return;
        }
        const FirstLine& winner = found->second;
        if (where_ == Where::Register || where_ == Where::Delete) return;  // a section line after the key: harmless
        if (winner.In == Where::Register || winner.In == Where::Delete) {
            Add(line, Severity::Error,
                key + " is never read from here: the section line " + std::to_string(winner.Line) +
                    " comes first and gives it the value " + Quoted(winner.Value) +
                    "; put every global key before the first section header");
            // Left in the set, the key would be reported a second time by ReportShadowing.
            shadowing_.erase(key);
        } else {
            Add(line, Severity::Warning,
                key + " is given again: line " + std::to_string(winner.Line) + " wins with " + Quoted(winner.Value) +
                    ", this value is never read");
        }
    }

    void GlobalLine(const std::string& raw, size_t equals, int line) {
        const std::string name = raw.substr(0, equals);
        const std::string key = GlobalKey(name);
        if (!key.empty()) {
            // Only the winning line is told about its place; a repeated key has had its finding
            // from NoteLookup.
            if (where_ == Where::Other && first_[key].Line == line)
                Add(line, Severity::Warning,
                    key + " stands after the section header of line " + std::to_string(firstHeader_) +
                        ": it is still read, but a section line of the same name would win; keep global keys first");
            const std::string value = raw.substr(equals + 1);
            if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.back() == '\t') &&
                key != "LanguageVersion")
                Add(line, Severity::Warning, "blanks around the value of " + key + " are part of it: " + Quoted(value));
            if (Listed(kLinkKeys, key) && !value.empty() && !StartsWithText(value, "https://") &&
                !StartsWithText(value, "http://") && !StartsWithText(value, "mailto:"))
                Add(line, Severity::Warning,
                    key + " " + Quoted(value) +
                        " is not a web or mail address: Programs and Features shows it as a link that leads nowhere; "
                        "begin it with https:// or mailto:");
            return;
        }
        // Reached only when the untrimmed name is no key, so a match now means that the blanks
        // alone make the difference, as in "Language =".
        if (const std::string meant = GlobalKey(Trim(name)); !meant.empty()) {
            Add(line, Severity::Error,
                "blank before \"=\": " + Quoted(name) + " is not the key " + meant +
                    ", so Setup does not find it; write " + meant + "=");
            return;
        }
        Add(line, Severity::Warning, Quoted(Trim(name)) + " is not a key Setup reads: this line has no effect");
    }

    void SectionLine(const std::string& trimmed, int line) {
        const bool inRegister = where_ == Where::Register;
        const char* section = inRegister ? "[REGISTER]" : "[DELETE]";
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            Add(line, Severity::Warning, std::string("line without \"=\" in ") + section + ": ignored");
            return;
        }
        // Unlike in the global lookup, both halves are trimmed, so "package = A.bpl" is read as
        // PACKAGE with the value "A.bpl".
        const std::string word = UpperAscii(Trim(std::string_view(trimmed).substr(0, equals)));
        const std::string value = Trim(std::string_view(trimmed).substr(equals + 1));
        const bool known = inRegister ? Listed(kRegisterWords, word) : Listed(kDeleteWords, word);
        if (!known) {
            const bool other = inRegister ? Listed(kDeleteWords, word) : Listed(kRegisterWords, word);
            Add(line, Severity::Warning,
                "unknown " + std::string(section) + " word " + Quoted(word) + ": the line is ignored" +
                    (other ? std::string("; it belongs in ") + (inRegister ? "[DELETE]" : "[REGISTER]") : ""));
            return;
        }
        if (value.empty()) {
            // Only [REGISTER] words other than COMPONENT fail without a value: "HELP=" is an error
            // there and a warning in [DELETE].
            Add(line, inRegister && word != "COMPONENT" ? Severity::Error : Severity::Warning,
                word + " without a value: " +
                    (inRegister && word != "COMPONENT" ? "the line fails" : std::string("the line does nothing")));
            return;
        }
        // The section is part of the key, so the same HELP line in both sections is no repeat.
        // Letter case is levelled, so A.BPL repeats a.bpl, but another description after the name
        // makes it a different line.
        const std::string once = std::string(section) + word + "=" + UpperAscii(value);
        if (const auto found = seen_.find(once); found != seen_.end())
            Add(line, Severity::Warning,
                "the same line as line " + std::to_string(found->second) + ": it is carried out twice");
        else
            seen_[once] = line;
    }

public:
    // A key found only in a section line: the program takes that line's value.
    void ReportShadowing() {
        for (const std::string& key : shadowing_) {
            const FirstLine& winner = first_[key];
            Add(winner.Line, Severity::Warning,
                "Setup reads the key " + key + " from this section line: its value is " + Quoted(winner.Value) +
                    "; give " + key + "= before the first section header");
        }
    }

private:
    Distribution& dist_;
    std::string file_;
    Where where_ = Where::Globals;
    int firstHeader_ = 0;
    std::map<std::string, FirstLine> first_;
    std::set<std::string> shadowing_;
    std::map<std::string, int> seen_;
};

}  // namespace

void CheckConfigLines(Distribution& dist) {
    LineChecker checker(dist);
    checker.Run();
    checker.ReportShadowing();
}

}  // namespace orvik::checker

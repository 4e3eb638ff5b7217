// Text files of the IDE (EnvOptions.proj, OpenHelp files) edited as lines and
// saved so that a stop in the middle never leaves a truncated file: the new
// text goes to a temporary file beside the original, which then replaces it
// in one step. Lines nobody touched are written back byte for byte: their own
// line ends and a UTF-8 byte-order mark are kept.
#pragma once

#include <string>
#include <vector>

#include "common/StringList.h"
#include "platform/FileSystem.h"

namespace orvik {

class TextFileLines {
public:
    TextFileLines() = default;
    // Lines as StringList::SetText cuts them; the byte-order mark is held
    // apart, so the first line compares like any other.
    explicit TextFileLines(const std::string& bytes);

    // The file's bytes: mark, then every line with its own end. Lines added
    // later end like the file's first line does (CR LF when it has none); a
    // last line without an end keeps having none while it stays last.
    std::string Bytes() const;

    int Count() const { return lines_.Count(); }
    const std::string& Get(int index) const { return lines_.Get(index); }
    void Put(int index, const std::string& text) { lines_.Put(index, text); }
    void Insert(int index, const std::string& text);
    void Add(const std::string& text) { Insert(Count(), text); }
    void Delete(int index);

    const std::vector<std::string>& Lines() const { return lines_.Lines(); }
    // Only for editors that change lines in place (count and order stay).
    std::vector<std::string>& Lines() { return lines_.Lines(); }
    const std::string& ByteOrderMark() const { return bom_; }

private:
    std::string bom_;
    StringList lines_;
    std::vector<std::string> ends_;  // one per line: "\r\n", "\n", "\r" or "" (last line only)
    std::string newLineEnd_ = "\r\n";
};

// Reads a whole text file; false (lines untouched) when it cannot be read.
bool LoadTextFile(platform::FileSystem& files, const std::string& path, TextFileLines& lines);
bool SaveTextFile(platform::FileSystem& files, const std::string& path, const TextFileLines& lines);

// Writes bytes to path + ".orvik-new" and moves that over path in one step.
// On failure the original is untouched and the temporary file is removed.
// A hidden or system original keeps those attributes.
bool SafeSave(platform::FileSystem& files, const std::string& path, const std::string& bytes);

}  // namespace orvik

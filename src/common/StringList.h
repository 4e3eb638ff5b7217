// An ordered list of 8-bit texts, loaded from and saved to text files line by line.
#pragma once

#include <string>
#include <vector>

namespace orvik {

class StringList {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Lines end at CR, LF or CR LF; a last line without a line end counts; nothing is trimmed.
    void SetText(const std::string& bytes);
    // Every line followed by CR LF.
    std::string Text() const;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Get(int index) const { return lines_.at(static_cast<size_t>(index)); }
    void Put(int index, const std::string& text) { lines_.at(static_cast<size_t>(index)) = text; }
    void Add(const std::string& text) { lines_.push_back(text); }
    void Insert(int index, const std::string& text) { lines_.insert(lines_.begin() + index, text); }
    void Delete(int index) { lines_.erase(lines_.begin() + index); }
    void Clear() { lines_.clear(); }
    // Index of the first line equal to text ignoring ASCII case, or -1.
    int IndexOf(const std::string& text) const;

    // Name=Value lookup: the first line holding "=" whose text before its first "="
    // equals Name ignoring case (unchanged, blanks count); the value after it, or empty.
    std::string Value(const std::string& name) const;

    const std::vector<std::string>& Lines() const& { return lines_; }
    std::vector<std::string>& Lines() & { return lines_; }
    // From a temporary list the lines move out, so `for (auto& x : SplitList(t).Lines())` is safe.
    std::vector<std::string> Lines() && { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

// Semicolon lists: Text with one ";" appended, cut at every ";", pieces trimmed;
// empty pieces stay. JoinList joins the non-empty entries with ";".
StringList SplitList(const std::string& text);
std::string JoinList(const StringList& list);

}  // namespace orvik

/*
 * Orders the collected findings and turns them into text, JSON or an exit code. Both formats write
 * the findings in the order they are stored, so SortByLine has to run first if the report is to go
 * file by file. The counts are taken afresh from the list on each call, so they match whatever has
 * been added up to then.
 */
#include "checker/Report.h"

#include <algorithm>
#include <cstdio>

namespace orvik::checker {

int Findings::Count(Severity level) const {
    int count = 0;
    for (const Finding& item : items_)
        if (item.Level == level) ++count;
    return count;
}

void Findings::SortByLine() {
    std::vector<std::string> files;  // in the order first named
    // A file's place in the list, or files.size() when it is not in it yet; the loop below uses
    // that to add each name once.
    const auto rank = [&files](const std::string& file) {
        const auto found = std::find(files.begin(), files.end(), file);
        return static_cast<size_t>(found - files.begin());
    };
    for (const Finding& item : items_)
        if (rank(item.File) == files.size()) files.push_back(item.File);
    // Stable, so findings of one line stay as the checks made them. For example b:2, a:5, a:0
    // becomes b:2, a:0, a:5, because b was named first.
    std::stable_sort(items_.begin(), items_.end(), [&](const Finding& a, const Finding& b) {
        const size_t left = rank(a.File), right = rank(b.File);
        return left != right ? left < right : a.Line < b.Line;
    });
}

const char* SeverityName(Severity level) {
    switch (level) {
        case Severity::Error: return "error";
        case Severity::Warning: return "warning";
        default: return "note";
    }
}

namespace {

// Adds the plural s except for exactly one: "0 errors", "1 error", "2 errors".
std::string Counted(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Through unsigned char, since a plain char can be negative from 0x80 up and would then
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string SummaryLine(const Findings& findings) {
    const int total = static_cast<int>(findings.Items().size());
    return Counted(total, "finding") + ": " + Counted(findings.Count(Severity::Error), "error") + ", " +
           Counted(findings.Count(Severity::Warning), "warning") + ", " +
           Counted(findings.Count(Severity::Note), "note");
}

std::string FormatText(const Findings& findings) {
    std::string out;
    for (const Finding& item : findings.Items()) {
        out += item.File;
        if (item.Line > 0) out += ":" + std::to_string(item.Line);
        out += std::string(": ") + SeverityName(item.Level) + ": " + item.Text + "\n";
    }
    return out + SummaryLine(findings) + "\n";
}

std::string FormatJson(const Findings& findings) {
    std::string out = "{\"findings\":[";
    bool first = true;
    for (const Finding& item : findings.Items()) {
        if (!first) out += ",";
        first = false;
        out += "\n{\"file\":" + JsonString(item.File) + ",\"line\":" + std::to_string(item.Line) + ",\"severity\":\"" +
               SeverityName(item.Level) + "\",\"text\":" + JsonString(item.Text) + "}";
    }
    out += "],\n\"errors\":" + std::to_string(findings.Count(Severity::Error)) +
           ",\"warnings\":" + std::to_string(findings.Count(Severity::Warning)) +
           ",\"notes\":" + std::to_string(findings.Count(Severity::Note)) + "}\n";
    return out;
}

// Notes never count. With one warning and no error the result is 0, or 1 when strict.
int CheckExitCode(const Findings& findings, bool strict) {
    const int counted = findings.Count(Severity::Error) + (strict ? findings.Count(Severity::Warning) : 0);
    return counted > 0 ? 1 : 0;
}

}  // namespace orvik::checker

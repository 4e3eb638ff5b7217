// The log of an unattended or logged run (/LOG="file"): status texts, finish
// paragraphs, every question with the answer taken and every message, in UTF-8,
// each line begun with the local time and its offset from UTC. It opens with
// what the run is (Setup's version, the distribution, the user) and closes with
// the exit code. The file is rewritten whole after each line, so it is complete
// whenever the program stops.
#pragma once

#include <optional>
#include <string>

#include "platform/Platform.h"

namespace orvik {

class RunLog {
public:
    RunLog(platform::FileSystem& files, platform::Shell& shell, std::string path);
    // One entry: "<time> <kind>: <text>", line breaks inside the text kept as " | ".
    void Write(const std::string& kind, const std::string& text);
    // The first lines: "setup: Orvik Setup <version>", "distribution: <folder>", "user: <name>".
    void WriteStart();
    // The last line: "result: exit code <code> (<meaning>)".
    void WriteResult(int exitCode, const std::string& meaning);
    const std::string& Path() const { return path_; }
    bool Failed() const { return failed_; }

private:
    platform::FileSystem& files_;
    platform::Shell& shell_;
    std::string path_;
    std::string content_;
    bool failed_ = false;
};

// The user interface of a run: with an inner interface every box is shown and
// logged with its answer; without one (unattended) every question takes its
// default button, the folder dialog is cancelled, and everything goes to the log.
class RecordingUi : public platform::UserInterface {
public:
    RecordingUi(platform::UserInterface* inner, RunLog* log) : inner_(inner), log_(log) {}
    platform::MessageAnswer ShowMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon,
                                        platform::MessageButtons buttons) override;
    std::optional<std::string> BrowseForFolder(const std::string& startFolder) override;

    // The answer of the default (first) button.
    static platform::MessageAnswer DefaultAnswer(platform::MessageButtons buttons);

private:
    platform::UserInterface* inner_;
    RunLog* log_;
};

}  // namespace orvik

/*
 * Turns the check's arguments into a CheckCommand, then runs the check and renders its findings as
 * text or JSON with an exit code. Parsing stops at the first usage error and leaves it in Error.
 * RunCheckCommand does not look at that field, so a caller has to test it between the two calls.
 */
#include "checker/CheckCommand.h"

#include "checker/Report.h"

namespace orvik::checker {

CheckCommand ParseCheckArguments(const std::vector<std::string>& arguments, const std::string& defaultFolder) {
    CheckCommand command;
    // A flag of its own, because an empty argument also counts as a folder and must keep the
    // default out.
    bool folderGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (argument == "--json") {
            command.Json = true;
        } else if (argument == "--strict") {
            command.Strict = true;
        } else if (argument == "--ini" || argument == "--previous") {
            // The following argument is taken as it stands, even when it begins with a dash.
            if (!hasNext) {
                command.Error = argument + " needs a value";
                return command;
            }
            (argument == "--ini" ? command.Options.ConfigName : command.Options.PreviousConfig) = arguments[++i];
        } else if (!argument.empty() && argument.front() == '-' && argument != "-") {
            command.Error = "unknown option " + argument;
            return command;
        } else if (folderGiven) {
            command.Error = "more than one folder: " + argument;
            return command;
        } else {
            command.Options.Folder = argument;
            folderGiven = true;
        }
    }
    if (!folderGiven) command.Options.Folder = defaultFolder;
    return command;
}

CheckOutput RunCheckCommand(platform::FileSystem& files, const CheckCommand& command, const Findings& extra) {
    // The caller's findings go in first, so the files they name lead the listing, and they count
    // towards the exit code like the others.
    Findings all = extra;
    const Findings found = CheckDistribution(files, command.Options);
    for (const Finding& item : found.Items()) all.Add(item.File, item.Line, item.Level, item.Text);
    all.SortByLine();
    return {command.Json ? FormatJson(all) : FormatText(all), CheckExitCode(all, command.Strict)};
}

const char* CheckExitMeaning(int code) {
    switch (code) {
        case 0: return "the check found no error";
        case 1: return "the check found errors";
        case 2: return "the check's arguments are wrong";
        default: return "unknown exit code";
    }
}

}  // namespace orvik::checker

// The seven target groups of the setup window, in screen order: what each group
// is called, where its files come from, under which names its choices are
// remembered, which IDE path gets its folder and which installed-path value
// records it. The window, the window logic, the install run, the install log
// and the removal all read this one table.
#pragma once

#include <array>
#include <cstddef>

namespace orvik {

// The IDE path a group's folder (as shown, macros kept) is added to.
enum class GroupPath { None, LibrarySearch, Browsing };

struct TargetGroupDesign {
    const char* Caption;         // the check box's caption
    const char* SourceFolder;    // sub-folder beside the program holding the group's files
    const char* ChoiceName;      // remembered as "Setup" + name (tick) and "Setup" + name + "Path" (folder)
    GroupPath Path;              // which IDE path gets the folder
    const char* InstalledValue;  // choices-section value recording the expanded folder, or nullptr
    bool PackageMode;            // package binaries go to the IDE's package output folders
};

inline constexpr std::array<TargetGroupDesign, 7> kTargetGroups = {{
    {"Packages", "Package", "Package", GroupPath::None, nullptr, true},
    {"Unit & Libraries (dcu, obj, dfm)", "Units", "Unit", GroupPath::LibrarySearch, nullptr, false},
    {"Include files (h, hpp)", "Include", "Header", GroupPath::None, nullptr, false},
    {"Source files (pas, dfm)", "Source", "Source", GroupPath::Browsing, nullptr, false},
    {"Demo projects", "Demos", "Demo", GroupPath::None, nullptr, false},
    {"Online Help files", "Help", "Help", GroupPath::None, "InstalledHelpPath", false},
    {"Documentation", "Doc", "Doc", GroupPath::None, "InstalledDocPath", false},
}};

inline constexpr std::size_t kTargetGroupCount = kTargetGroups.size();

// Positions in the table the window logic names (the folder fields the steps read,
// the caption that gets the documentation's type).
enum TargetGroupIndex : std::size_t {
    kPackageGroup = 0,
    kUnitGroup,
    kHeaderGroup,
    kSourceGroup,
    kDemoGroup,
    kHelpGroup,
    kDocGroup,
};

}  // namespace orvik

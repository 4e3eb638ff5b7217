// Paths of 259, 260 and 400 characters through the real file system layer and
// through a whole copy and removal. Every result is checked on the disk itself,
// through the extended form the test builds on its own, never through the layer
// under test.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/Removal.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"
#include "win/SetupFixture.h"

namespace orvik {
namespace {

namespace pw = platform::win32;
using platform::kErrorSuccess;

struct LengthRow {
    std::size_t length;
    char letter;
};
// 259: the longest a file may be in the normal form; 260: MAX_PATH itself; 400: far beyond.
constexpr LengthRow kRows[] = {{259, 'a'}, {260, 'b'}, {400, 'c'}};

// The paths here are ASCII, so the test can widen them byte by byte and stay
// independent of the layer's own conversion.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
std::wstring OnDisk(const std::string& path) { return L"\\\\?\\" + Widen(path); }

DWORD DiskAttributes(const std::string& path) { return ::GetFileAttributesW(OnDisk(path).c_str()); }
bool OnDiskExists(const std::string& path) { return DiskAttributes(path) != INVALID_FILE_ATTRIBUTES; }

std::string DiskContent(const std::string& path) {
    pw::UniqueFile file(
        ::CreateFileW(OnDisk(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "<unreadable>";
    std::string bytes(4096, '\0');
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return "<unreadable>";
    bytes.resize(read);
    return bytes;
}

bool DiskWrite(const std::string& path, const std::string& bytes) {
    pw::UniqueFile file(::CreateFileW(OnDisk(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Every folder from below Base down to Path itself.
std::vector<std::string> FoldersDownTo(const std::string& base, const std::string& path) {
    std::vector<std::string> folders;
    for (std::size_t at = path.find('\\', base.size() + 1); at != std::string::npos; at = path.find('\\', at + 1))
        folders.push_back(path.substr(0, at));
    folders.push_back(path);
    return folders;
}

bool DiskMakeFolders(const std::string& base, const std::string& folder) {
    for (const std::string& each : FoldersDownTo(base, folder))
        if (!::CreateDirectoryW(OnDisk(each).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    return true;
}

// Deletes a tree of any depth (the sandbox's own removal stops at MAX_PATH).
void DiskRemoveTree(const std::string& path) {
    WIN32_FIND_DATAW data{};
    pw::UniqueFindHandle find(::FindFirstFileW((OnDisk(path) + L"\\*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::string child = path + "\\" + std::string(name.begin(), name.end());
            ::SetFileAttributesW(OnDisk(child).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DiskRemoveTree(child);
            else
                ::DeleteFileW(OnDisk(child).c_str());
        } while (::FindNextFileW(find.Get(), &data));
    }
    find.Reset();
    ::RemoveDirectoryW(OnDisk(path).c_str());
}

// Base, "\", folders of 100 letters, then a last name ending in Ending: exactly
// Length characters.
std::string PathOfLength(const std::string& base, std::size_t length, char letter, const std::string& ending) {
    std::string path = base;
    while (length - path.size() - 1 > 104) path += "\\" + std::string(100, letter);
    return path + "\\" + std::string(length - path.size() - 1 - ending.size(), letter) + ending;
}

std::vector<std::string> Names(const std::vector<platform::FindEntry>& entries) {
    std::vector<std::string> names;
    for (const platform::FindEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

class Win32LongPath : public ::testing::Test {
protected:
    Win32LongPath() : scratch("OrvikLongPath") {}
    void SetUp() override {
        base = scratch.Path();
        ASSERT_TRUE(std::all_of(base.begin(), base.end(), [](char c) { return c > 0 && c < 0x7F; })) << base;
        ASSERT_LT(base.size(), 150u);  // room for the rows below
    }
    void TearDown() override { DiskRemoveTree(base); }

    wintest::ScratchFolder scratch;
    std::string base;
    pw::Win32FileSystem files;
};

TEST(Win32LongPathForm, FullPathsGetTheExtendedFormFromCreateDirectorysLimitOn) {
    const std::wstring at247 = L"C:\\" + std::wstring(244, L'x');
    const std::wstring at248 = L"C:\\" + std::wstring(245, L'x');
    const std::wstring unc = L"\\\\server\\share\\" + std::wstring(300, L'u');
    const std::wstring device = L"\\\\.\\pipe\\" + std::wstring(300, L'p');
    const std::wstring extended = L"\\\\?\\C:\\" + std::wstring(300, L'e');
    struct Case {
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"C:\\Orvik\\Units", L"C:\\Orvik\\Units"},
        {at247, at247},
        {at248, L"\\\\?\\" + at248},
        {L"d:\\" + std::wstring(400, L'y'), L"\\\\?\\d:\\" + std::wstring(400, L'y')},
        {unc, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'u')},
        {device, device},
        {extended, extended},
    };
    for (const Case& c : cases) EXPECT_EQ(pw::ExtendedForm(c.given), c.expected) << c.given.size();
}

TEST(Win32LongPathForm, PlainFormUndoesTheExtendedForm) {
    const std::wstring drive = L"C:\\" + std::wstring(300, L'x');
    const std::wstring unc = L"\\\\server\\share\\" + std::wstring(300, L'u');
    EXPECT_EQ(pw::PlainForm(pw::ExtendedForm(drive)), drive);
    EXPECT_EQ(pw::PlainForm(pw::ExtendedForm(unc)), unc);
    // Device paths and paths of other namespaces keep their form.
    for (const wchar_t* kept : {L"\\\\.\\pipe\\x", L"\\\\?\\Volume{1234}\\x", L"C:\\Orvik"})
        EXPECT_EQ(pw::PlainForm(kept), kept);
}

struct FormCase {
    std::string given;
    std::wstring expected;
};
void ExpectForms(std::wstring (*form)(std::string_view), const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) EXPECT_EQ(form(c.given), c.expected) << c.given;
}

TEST(Win32LongPathForm, LongPathsAreNormalisedBeforeTheyGetTheExtendedForm) {
    const std::string deep = "C:\\Orvik\\" + std::string(250, 'd');
    ExpectForms(pw::LongPathForm,
                {
                    // Short paths go on as given: Windows itself reads "/", "." and ".." in them.
                    {"C:\\Orvik/Units\\.\\Sub\\..\\A.dcu", L"C:\\Orvik/Units\\.\\Sub\\..\\A.dcu"},
                    {"Units\\A.dcu", L"Units\\A.dcu"},
                    {deep + "\\A.dcu", L"\\\\?\\" + Widen(deep) + L"\\A.dcu"},
                    {"C:/Orvik/" + std::string(250, 'd') + "/A.dcu", L"\\\\?\\" + Widen(deep) + L"\\A.dcu"},
                    {deep + "\\.\\Sub\\..\\\\A.dcu", L"\\\\?\\" + Widen(deep) + L"\\A.dcu"},
                    // Trailing dots and blanks are dropped, as the normal form does.
                    {deep + "\\A.dcu. .", L"\\\\?\\" + Widen(deep) + L"\\A.dcu"},
                    {"\\\\?\\" + deep + "\\.", L"\\\\?\\" + Widen(deep) + L"\\."},
                });
}

TEST(Win32LongPathForm, RelativeLongPathsAreTakenFromTheCurrentFolder) {
    wchar_t current[MAX_PATH * 4] = {};
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, current);
    ASSERT_GT(length, 0u);
    std::wstring folder(current, length);
    if (folder.back() != L'\\') folder += L'\\';
    const std::string relative = std::string(150, 'r') + "\\" + std::string(150, 's') + "\\A.dcu";
    EXPECT_EQ(pw::LongPathForm(relative), L"\\\\?\\" + folder + Widen(relative));
    EXPECT_EQ(pw::LongPathForm(".\\" + relative), L"\\\\?\\" + folder + Widen(relative));
}

// What the folder dialog gets: the normal form, whatever the core's expansion
// left (a doubled separator after a root folder that ends in one).
TEST(Win32NormalFullPath, DoubledSeparatorsAndDotPartsGo) {
    EXPECT_EQ(pw::NormalFullPath("C:\\IDE\\\\lib\\Orvik"), "C:\\IDE\\lib\\Orvik");
    EXPECT_EQ(pw::NormalFullPath("C:\\IDE\\.\\lib/Orvik\\"), "C:\\IDE\\lib\\Orvik\\");
    EXPECT_EQ(pw::NormalFullPath("C:\\IDE\\lib"), "C:\\IDE\\lib");
    EXPECT_EQ(pw::NormalFullPath(""), "");
}

TEST(Win32LongPathForm, APatternKeepsItsMaskAsGiven) {
    const std::string deep = "C:\\Orvik\\" + std::string(250, 'd');
    ExpectForms(pw::LongPatternForm, {
                                         {"C:\\*.*", L"C:\\*.*"},
                                         {"C:\\Orvik\\Units\\*.", L"C:\\Orvik\\Units\\*."},
                                         {deep + "\\*.*", L"\\\\?\\" + Widen(deep) + L"\\*.*"},
                                         {deep + "\\*.", L"\\\\?\\" + Widen(deep) + L"\\*."},
                                         {deep + "/./Sub/../Orvik?.dc*", L"\\\\?\\" + Widen(deep) + L"\\Orvik?.dc*"},
                                         // A short folder with a long mask reaches the limit as a whole.
                                         {"C:\\Orvik\\" + std::string(245, 'm') + "*",
                                          L"\\\\?\\C:\\Orvik\\" + std::wstring(245, L'm') + L"*"},
                                     });
}

TEST_F(Win32LongPath, FoldersOf259And260And400CharactersAreCreatedFoundAndRemoved) {
    for (const LengthRow& row : kRows) {
        SCOPED_TRACE(row.length);
        const std::string folder = PathOfLength(base, row.length, row.letter, "");
        ASSERT_EQ(folder.size(), row.length);
        const std::vector<std::string> chain = FoldersDownTo(base, folder);
        for (const std::string& each : chain) ASSERT_EQ(files.CreateFolder(each), kErrorSuccess) << each.size();
        EXPECT_TRUE(DiskAttributes(folder) & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(files.CreateFolder(folder), platform::kErrorAlreadyExists);
        EXPECT_TRUE(files.FolderExists(folder));
        EXPECT_FALSE(files.FileExists(folder));
        EXPECT_EQ(files.GetAttributes(folder) & platform::kAttrDirectory, platform::kAttrDirectory);

        const std::string parent = ExtractFilePath(folder);  // ends in "\"
        const std::vector<platform::FindEntry> found = files.Find(parent + "*");
        const auto self = std::find_if(found.begin(), found.end(), [&](const platform::FindEntry& entry) {
            return entry.name == ExtractFileName(folder);
        });
        ASSERT_NE(self, found.end());
        EXPECT_TRUE(self->IsFolder());
        EXPECT_EQ(Names(files.Find(folder + "\\*.*")), (std::vector<std::string>{".", ".."}));

        EXPECT_EQ(files.RemoveFolder(RemoveBackslash(parent)), platform::kErrorDirNotEmpty);
        for (auto each = chain.rbegin(); each != chain.rend(); ++each)
            EXPECT_EQ(files.RemoveFolder(*each), kErrorSuccess) << each->size();
        EXPECT_FALSE(OnDiskExists(folder));
        EXPECT_FALSE(OnDiskExists(chain.front()));
        EXPECT_FALSE(files.FolderExists(folder));
    }
}

TEST_F(Win32LongPath, FilesOf259And260And400CharactersAreWrittenCopiedFoundTimedAndDeleted) {
    const std::uint32_t dosTime = 0x58A57000;  // 2024-05-05 14:00:00
    for (const LengthRow& row : kRows) {
        SCOPED_TRACE(row.length);
        const std::string file = PathOfLength(base, row.length, row.letter, ".dcu");
        const std::string copy = file.substr(0, file.size() - 4) + ".bak";  // same folder, same length
        const std::string folder = RemoveBackslash(ExtractFilePath(file));
        ASSERT_EQ(file.size(), row.length);
        ASSERT_TRUE(DiskMakeFolders(base, folder));

        const std::string content(row.length, row.letter);
        ASSERT_EQ(files.WriteFile(file, content), kErrorSuccess);
        EXPECT_EQ(DiskContent(file), content);
        EXPECT_TRUE(files.FileExists(file));
        EXPECT_FALSE(files.FolderExists(file));
        std::string read;
        EXPECT_EQ(files.ReadFile(file, read), kErrorSuccess);
        EXPECT_EQ(read, content);

        EXPECT_TRUE(files.SetAttributes(file, platform::kAttrHidden | platform::kAttrArchive));
        EXPECT_TRUE(DiskAttributes(file) & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(files.GetAttributes(file) & platform::kAttrHidden, platform::kAttrHidden);
        {
            long error = -1;
            std::unique_ptr<platform::FileHandle> handle = files.OpenForUpdate(file, error);
            ASSERT_TRUE(handle) << error;
            EXPECT_TRUE(handle->SetDosTime(dosTime));
            EXPECT_EQ(handle->GetDosTime(), dosTime);
        }

        EXPECT_EQ(files.CopyFile(file, copy, false), kErrorSuccess);
        EXPECT_EQ(DiskContent(copy), content);
        EXPECT_TRUE(DiskAttributes(copy) & FILE_ATTRIBUTE_HIDDEN);  // the source's attributes came along
        EXPECT_EQ(files.CopyFile(file, copy, false), platform::kErrorFileExists);

        const std::vector<platform::FindEntry> all = files.Find(folder + "\\*.*");
        EXPECT_EQ(Names(all), (std::vector<std::string>{".", "..", ExtractFileName(copy), ExtractFileName(file)}));
        const std::vector<platform::FindEntry> dcu = files.Find(folder + "\\*.dcu");
        ASSERT_EQ(dcu.size(), 1u);
        EXPECT_EQ(dcu[0].name, ExtractFileName(file));
        EXPECT_EQ(dcu[0].size, content.size());
        EXPECT_EQ(dcu[0].dosTime, dosTime);

        // Windows refuses to overwrite a hidden file with a normal one: both become normal first.
        ASSERT_TRUE(files.SetAttributes(copy, platform::kAttrNormal));
        ASSERT_TRUE(files.SetAttributes(file, platform::kAttrNormal));
        ASSERT_EQ(files.WriteFile(copy, "replacement"), kErrorSuccess);
        EXPECT_EQ(files.ReplaceFile(copy, file), kErrorSuccess);
        EXPECT_EQ(DiskContent(file), "replacement");
        EXPECT_FALSE(OnDiskExists(copy));

        EXPECT_EQ(files.DeleteFile(file), kErrorSuccess);
        EXPECT_FALSE(OnDiskExists(file));
        EXPECT_EQ(files.DeleteFile(file), platform::kErrorFileNotFound);
        EXPECT_TRUE(files.Find(folder + "\\*.dcu").empty());
    }
}

// The transaction's copy into place renames its open copy to a full path; past
// MAX_PATH that path has the extended form, which the rename takes too.
TEST_F(Win32LongPath, CopiesOf259And260And400CharactersAreRenamedIntoPlace) {
    for (const LengthRow& row : kRows) {
        SCOPED_TRACE(row.length);
        const std::string source = PathOfLength(base, row.length, row.letter, ".src");
        const std::string place = source.substr(0, source.size() - 4) + ".dcu";
        const std::string temporary = place + "~";
        ASSERT_TRUE(DiskMakeFolders(base, RemoveBackslash(ExtractFilePath(source))));
        const std::string content(row.length, row.letter);
        ASSERT_TRUE(DiskWrite(source, content));
        EXPECT_EQ(files.CopyFileIntoPlace(source, temporary, place, platform::kAttrArchive, std::nullopt, {}),
                  kErrorSuccess);
        EXPECT_EQ(DiskContent(place), content);
        EXPECT_FALSE(OnDiskExists(temporary));
        // Never over a file: the second copy stays under its temporary name.
        EXPECT_EQ(files.CopyFileIntoPlace(source, temporary, place, platform::kAttrArchive, std::nullopt, {}),
                  platform::kErrorAlreadyExists);
        EXPECT_EQ(DiskContent(temporary), content);
    }
}

// "/" and "." parts in a long path land where Windows would put them in the normal form.
TEST_F(Win32LongPath, LongPathsWithSlashesAndDotPartsReachTheirNormalPlace) {
    const std::string file = PathOfLength(base, 300, 'n', ".dcu");
    const std::string folder = RemoveBackslash(ExtractFilePath(file));
    ASSERT_TRUE(DiskMakeFolders(base, folder));
    std::string roundabout = folder + "\\.\\Other\\..\\" + ExtractFileName(file);
    std::replace(roundabout.begin() + 3, roundabout.end(), '\\', '/');

    ASSERT_EQ(files.WriteFile(roundabout, "via slashes"), kErrorSuccess);
    EXPECT_EQ(DiskContent(file), "via slashes");
    EXPECT_TRUE(files.FileExists(roundabout));
    EXPECT_EQ(Names(files.Find(folder + "/./*.dcu")), std::vector<std::string>{ExtractFileName(file)});
    EXPECT_EQ(files.DeleteFile(roundabout), kErrorSuccess);
    EXPECT_FALSE(OnDiskExists(file));
}

// A whole copy and removal through the installation steps: the deep files
// arrive, the log records them in their normal form, and the removal takes
// every one of them and every folder.
class Win32LongPathSteps : public Win32LongPath, protected wintest::StepsSession {
protected:
    void SetUp() override {
        Win32LongPath::SetUp();
        ASSERT_TRUE(sandbox.Ready());
        // The distribution: its files are never removed.
        OpenSession("Delphi", 15, "Delphi XE7", "Orvik for Delphi XE7", base + "\\Dist\\");
    }

    std::vector<std::string> Logged(LogEntry kind) {
        std::vector<std::string> entries = log->ReadLogEntries(kind);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_F(Win32LongPathSteps, DeepTreesAreCopiedLoggedAndRemoved) {
    // Source and target folders of the same length, so both sides reach each row's length.
    const std::string source = base + "\\Dist";
    const std::string target = base + "\\Inst";
    std::vector<std::string> targets;
    std::vector<std::string> folders{target};
    for (const LengthRow& row : kRows) {
        for (const char* ending : {".dcu", ".pas"}) {
            const std::string from = PathOfLength(source, row.length, row.letter, ending);
            ASSERT_EQ(from.size(), row.length);
            ASSERT_TRUE(DiskMakeFolders(base, RemoveBackslash(ExtractFilePath(from))));
            ASSERT_TRUE(DiskWrite(from, from.substr(from.size() - 8)));
            targets.push_back(target + from.substr(source.size()));
        }
        for (const std::string& each : FoldersDownTo(target, RemoveBackslash(ExtractFilePath(targets.back()))))
            folders.push_back(each);
    }
    std::sort(targets.begin(), targets.end());
    std::sort(folders.begin(), folders.end());

    log->ResetCounters();
    log->LogTarget(target);  // as the install run records it
    log->LogDir(target);
    ASSERT_TRUE(OnDiskExists(target));
    EXPECT_TRUE(CopyFiles(*session, source, target));
    log->WriteCounts(session->SetupDir);

    for (const std::string& each : targets) {
        EXPECT_EQ(DiskContent(each), each.substr(each.size() - 8)) << each.size();
        EXPECT_FALSE(DiskAttributes(each) & FILE_ATTRIBUTE_READONLY);
    }
    // The log holds the normal form: no "\\?\" ever reaches the core.
    EXPECT_EQ(Logged(LogEntry::File), targets);
    EXPECT_EQ(Logged(LogEntry::Dir), folders);
    for (const std::string& dir : folders) EXPECT_TRUE(DiskAttributes(dir) & FILE_ATTRIBUTE_DIRECTORY) << dir.size();

    // The copies carry the installation's mark (time of day 00:00:00), so even the
    // sources are deleted, not recycled.
    session->SourceDir = log->ReadSourceDir();
    const RemovalResult removal = RemoveInstalled(*session);
    for (const std::string& each : targets) EXPECT_FALSE(OnDiskExists(each)) << each.size();
    EXPECT_FALSE(OnDiskExists(target));
    EXPECT_EQ(removal.Changed.Recycled, 0);
    EXPECT_TRUE(log->ReadLogEntries(LogEntry::File).empty());
    EXPECT_TRUE(OnDiskExists(source + targets.back().substr(target.size())));  // the distribution stays
}

// The real Setup.exe, unattended, with a demo tree whose installed files reach
// 259, 260 and 400 characters: everything arrives, and the removal gives the
// IDE and the target folder back as they were.
class Win32LongPathSetup : public wintest::SeededIdeFixture {
protected:
    void TearDown() override {
        // The sandbox's own removal stops at MAX_PATH: the deep trees go first.
        for (const std::string& deep : deepRoots) DiskRemoveTree(deep);
        SeededIdeFixture::TearDown();
    }
    std::vector<std::string> deepRoots;
};

TEST_F(Win32LongPathSetup, UnattendedSetupInstallsAndRemovesADeepDemoTree) {
    const std::string demos = TargetOf(4);
    const std::string shipped = dist_ + "\\Demos";
    deepRoots = {shipped + "\\Deep", demos + "\\Deep"};
    RememberChoices(TargetOf(1), true);
    const wintest::IdeState before = Capture();

    std::vector<std::string> targets;
    for (const LengthRow& row : kRows) {
        const std::string target = PathOfLength(demos + "\\Deep", row.length, row.letter, ".pas");
        const std::string source = shipped + target.substr(demos.size());
        ASSERT_TRUE(DiskMakeFolders(shipped, RemoveBackslash(ExtractFilePath(source))));
        ASSERT_TRUE(DiskWrite(source, "unit " + std::to_string(row.length) + ";"));
        targets.push_back(target);
    }

    ASSERT_EQ(Run("/SILENT"), wintest::kFixtureInstallExitCode);
    std::vector<std::string> logged;
    const std::string logKey = std::string(wintest::kChoicesKey) + "\\Log";
    for (long n = 1; n <= LogCount("FileCount"); ++n)
        logged.push_back(wintest::ReadValue(HKEY_CURRENT_USER, logKey, "File" + std::to_string(n)));
    for (const std::string& target : targets) {
        EXPECT_EQ(DiskContent(target), "unit " + std::to_string(target.size()) + ";");
        EXPECT_NE(std::find(logged.begin(), logged.end(), target), logged.end()) << target.size();
    }

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    for (const std::string& target : targets) EXPECT_FALSE(OnDiskExists(target)) << target.size();
    EXPECT_FALSE(OnDiskExists(demos + "\\Deep"));
    ExpectIdeAsBefore(before, Capture(), "removed", TargetOf(1));
}

}  // namespace
}  // namespace orvik

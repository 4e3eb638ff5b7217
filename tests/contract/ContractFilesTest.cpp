// What the installer relies on the file system and the shell to do, stated once
// and run against every platform implementation (natively the in-memory one,
// under Wine the Win32 one). Uses only MakeContractWorld() and the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/DosTime.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "contract/ContractWorld.h"

namespace orvik::contract {
namespace {

using platform::FindEntry;

// Only the ASCII letters a to z change; a byte above 0x7F keeps its value, so names that differ in
// the case of an accented letter stay different. The parameter is taken by value, so the caller's
// string is untouched.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Names of a listing without "." and "..", sorted ignoring case: the order of a
// listing is the file system's (NTFS sorts, Wine on Linux does not).
std::vector<std::string> SortedNames(const std::vector<FindEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (e.name != "." && e.name != "..") names.push_back(e.name);
    // Folding case decides the order the expected lists are written in: "hid.txt" comes before
    // "HidSub" because "." sorts before "S" once both are in capitals. A plain byte compare would
    // put "HidSub" first, ahead of "all.dat".
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
    return names;
}

// Each test gets its own fixture object, and SetUp builds a world for it before asking that world
// for its scratch folder. The tests name files relative to that folder and turn them into full
// paths with At. The scratch folder has to start out empty: RecycledFileLeavesItsFolderForTheBin
// expects to find nothing in it at the end but the dots.
class ContractFiles : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = MakeContractWorld();
        scratch_ = world_->ScratchDir();
    }

    platform::FileSystem& Fs() { return world_->Get().files; }
    platform::Shell& Sh() { return world_->Get().shell; }
    // Plain joining with one backslash: the relative part may hold subfolders or a search pattern,
    // but must not begin with a backslash itself.
    std::string At(const std::string& relative) const { return scratch_ + "\\" + relative; }

    // The ASSERT inside leaves only this helper; the calling test is marked as failed but runs on.
    // The relative path is added to the message because the failure is reported here and not at
    // the call.
    void Write(const std::string& relative, const std::string& bytes) {
        ASSERT_EQ(Fs().WriteFile(At(relative), bytes), platform::kErrorSuccess) << relative;
    }
    void Folder(const std::string& relative) {
        ASSERT_EQ(Fs().CreateFolder(At(relative)), platform::kErrorSuccess) << relative;
    }
    // EXPECT and not ASSERT, because gtest's fatal assertions can only stand in functions that
    // return void. After a failed read the caller compares whatever ReadFile left in the string,
    // so a second failure may follow the first.
    std::string Read(const std::string& relative) {
        std::string bytes;
        EXPECT_EQ(Fs().ReadFile(At(relative), bytes), platform::kErrorSuccess) << relative;
        return bytes;
    }
    // The listing entry of one file or folder.
    FindEntry Entry(const std::string& relative) {
        // A pattern without wildcards must list exactly the entry of that name, without the dots.
        // When nothing is found an empty entry is returned, since front() on an empty vector is
        // undefined.
        const auto entries = Fs().Find(At(relative));
        EXPECT_EQ(entries.size(), 1u) << relative;
        return entries.empty() ? FindEntry{} : entries.front();
    }

    std::unique_ptr<ContractWorld> world_;
    std::string scratch_;
};

TEST_F(ContractFiles, FindReportsEveryAttributeAndDotEntries) {
    Folder("Find");
    struct Item {
        const char* name;
        bool folder;
        std::uint32_t set;      // attributes given with SetAttributes (0: none)
        std::uint32_t present;  // bits the listing must show
        std::uint32_t absent;   // bits it must not show
    };
    using namespace platform;
    // Present and absent need not cover all the bits between them. What neither names is left
    // open, as the archive bit is for ro.txt and hid.txt, because platforms differ in when they
    // show it. Only plain.txt, whose attributes are not set at all, checks that writing a file
    // turns the archive bit on.
    const Item items[] = {
        {"plain.txt", false, 0, kAttrArchive, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory},
        {"ro.txt", false, kAttrReadOnly, kAttrReadOnly, kAttrHidden | kAttrSystem | kAttrDirectory},
        {"hid.txt", false, kAttrHidden, kAttrHidden, kAttrReadOnly | kAttrSystem | kAttrDirectory},
        {"sys.txt", false, kAttrSystem | kAttrArchive, kAttrSystem | kAttrArchive, kAttrReadOnly | kAttrHidden},
        {"all.dat", false, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive,
         kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive, kAttrDirectory},
        {"Sub", true, 0, kAttrDirectory, kAttrHidden | kAttrReadOnly},
        {"HidSub", true, kAttrHidden, kAttrDirectory | kAttrHidden, kAttrReadOnly},
    };
    for (const Item& item : items) {
        // A file's content is its own name, which gives each file a known size for the check
        // further down: "ro.txt" must be listed with 6 bytes. The content is written before the
        // attributes are set, as Windows refuses to write to a read-only file.
        if (item.folder)
            Folder(std::string("Find\\") + item.name);
        else
            Write(std::string("Find\\") + item.name, item.name);
        if (item.set) {
            ASSERT_TRUE(Fs().SetAttributes(At(std::string("Find\\") + item.name), item.set)) << item.name;
        }
    }

    // "*.*" has to list names without a dot as well, such as "Sub"; that is the Windows meaning of
    // the pattern, not a literal match on a dot.
    const auto entries = Fs().Find(At("Find\\*.*"));
    ASSERT_GE(entries.size(), 2u);
    // Although the order of the other names is left to the file system, the two dot entries must
    // be the first two. The ASSERT above keeps the indexing within the vector.
    EXPECT_EQ(entries[0].name, ".");
    EXPECT_EQ(entries[1].name, "..");
    EXPECT_TRUE(entries[0].IsFolder());
    EXPECT_TRUE(entries[1].IsFolder());
    EXPECT_EQ(SortedNames(entries),
              (std::vector<std::string>{"all.dat", "hid.txt", "HidSub", "plain.txt", "ro.txt", "Sub", "sys.txt"}));
    std::map<std::string, FindEntry> byName;
    for (const auto& e : entries) byName[e.name] = e;
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        const FindEntry& e = byName[item.name];
        EXPECT_EQ(e.attributes & item.present, item.present) << std::hex << e.attributes;
        EXPECT_EQ(e.attributes & item.absent, 0u) << std::hex << e.attributes;
        // The attributes asked for by path must equal the listed ones in full, the bits left open
        // in the table included.
        EXPECT_EQ(Fs().GetAttributes(At(std::string("Find\\") + item.name)), e.attributes);
        if (!item.folder) {
            EXPECT_EQ(e.size, std::string(item.name).size());
        }
        EXPECT_EQ(Fs().FileExists(At(std::string("Find\\") + item.name)), !item.folder);
        EXPECT_EQ(Fs().FolderExists(At(std::string("Find\\") + item.name)), item.folder);
    }

    struct Mask {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The pattern is matched against the whole name and without regard to case: "s?b" finds "Sub"
    // but not "HidSub", and "PLAIN.TXT" finds the file yet returns its stored spelling. Only "*"
    // brings the dots here, which is why the names are gathered by hand below and not with
    // SortedNames, which drops them.
    const Mask masks[] = {
        {"*", {".", "..", "all.dat", "hid.txt", "HidSub", "plain.txt", "ro.txt", "Sub", "sys.txt"}},
        {"*.txt", {"hid.txt", "plain.txt", "ro.txt", "sys.txt"}},
        {"H*", {"hid.txt", "HidSub"}},
        {"s?b", {"Sub"}},
        {"PLAIN.TXT", {"plain.txt"}},
        {"*.none", {}},
    };
    for (const Mask& m : masks) {
        SCOPED_TRACE(m.pattern);
        const auto found = Fs().Find(At(std::string("Find\\") + m.pattern));
        std::vector<std::string> names;
        for (const auto& e : found) names.push_back(e.name);
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
        EXPECT_EQ(names, m.names);
    }
    // Find returns just the entries, so a missing folder looks the same as a pattern without
    // matches; List is the call that also returns an error code.
    EXPECT_TRUE(Fs().Find(At("Missing\\*.*")).empty());
    EXPECT_EQ(Fs().GetAttributes(At("Find\\missing.txt")), platform::kInvalidAttributes);
    EXPECT_FALSE(Fs().FileExists(At("Find\\missing.txt")));
    EXPECT_FALSE(Fs().FolderExists(At("Find\\missing")));
    // "/" separates like "\".
    EXPECT_TRUE(Fs().FileExists(scratch_ + "/Find/plain.txt"));
}

// A listing tells an empty or missing folder (nothing to list: success) from
// one it could not read: the copy relies on the first being no failure, and on
// List and Find giving the same entries.
TEST_F(ContractFiles, ListCallsAnEmptyOrMissingFolderAWholeListing) {
    Folder("List");
    Folder("List\\Empty");
    Write("List\\a.txt", "a");
    Write("List\\b.dcu", "b");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;  // without "." and ".."
        bool dots;                       // "." and ".." listed
    };
    const Case cases[] = {
        {"List\\*.*", {"a.txt", "b.dcu", "Empty"}, true},
        {"List\\*.dcu", {"b.dcu"}, false},
        {"List\\*.none", {}, false},                // nothing matching: ERROR_FILE_NOT_FOUND
        {"List\\Empty\\*.*", {}, true},             // an empty folder lists its dots
        {"List\\Missing\\*.*", {}, false},          // no such folder: ERROR_PATH_NOT_FOUND
        {"List\\Missing\\Deeper\\*.*", {}, false},  // nor its parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The vector starts with an entry that is on no disk, so an implementation that appends to
        // it without clearing it first fails both the name and the size check, even where the
        // listing is empty.
        std::vector<FindEntry> entries{FindEntry{"stale"}};
        EXPECT_EQ(Fs().List(At(c.pattern), entries), platform::kErrorSuccess);
        EXPECT_EQ(SortedNames(entries), c.names);
        // Looking for "." alone is enough, because the size check below covers "..": for
        // "List\*.*" it demands 3 names and 2 dots, 5 entries, and one missing dot would leave 4.
        const bool dots = std::any_of(entries.begin(), entries.end(), [](const FindEntry& e) { return e.name == "."; });
        EXPECT_EQ(dots, c.dots);
        EXPECT_EQ(entries.size(), c.names.size() + (c.dots ? 2u : 0u)) << "what was there before is gone";
        EXPECT_EQ(SortedNames(Fs().Find(At(c.pattern))), c.names);
    }
}

TEST_F(ContractFiles, CopyFileOverwritesOnlyWhereWindowsAllows) {
    // Both times have even seconds, as the packed form cannot hold odd ones. They differ from each
    // other, so the time found on the target afterwards tells whether the source's came over or
    // the target's was kept.
    const std::uint32_t sourceTime = PackDosTime({2021, 3, 4, 5, 6, 8});
    const std::uint32_t targetTime = PackDosTime({2019, 1, 2, 3, 4, 6});
    struct Case {
        const char* label;
        bool targetExists;
        std::uint32_t targetAttributes;
        bool targetLocked;
        bool overwrite;
        const char* target;  // relative to the case's folder
        long expected;
    };
    using namespace platform;
    // The order in which refusals are decided matters: without overwrite an existing target gives
    // kErrorFileExists even when it is read-only, and only with overwrite does the read-only bit
    // lead to kErrorAccessDenied.
    const Case cases[] = {
        {"new target", false, 0, false, false, "out.bin", kErrorSuccess},
        {"new target, overwrite allowed", false, 0, false, true, "out.bin", kErrorSuccess},
        {"existing target, no overwrite", true, 0, false, false, "out.bin", kErrorFileExists},
        {"existing target, overwrite", true, kAttrArchive, false, true, "out.bin", kErrorSuccess},
        {"read-only target, overwrite", true, kAttrReadOnly, false, true, "out.bin", kErrorAccessDenied},
        {"read-only target, no overwrite", true, kAttrReadOnly, false, false, "out.bin", kErrorFileExists},
        {"locked target, overwrite", true, 0, true, true, "out.bin", kErrorSharingViolation},
        {"target folder missing", false, 0, false, true, "Missing\\out.bin", kErrorPathNotFound},
    };
    // The length is given because the text holds a zero byte, at which a string made from the bare
    // literal would end: 8 letters and blank, CR LF, 0x00 and 0xFF make 12 bytes.
    const std::string sourceBytes("new data\r\n\x00\xFF", 12);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case works in a folder of its own, Copy0, Copy1 and so on, so a target left by one
        // case cannot be taken for the existing target of the next.
        const std::string dir = std::string("Copy").append(std::to_string(n++));
        Folder(dir);
        Write(dir + "\\src.bin", sourceBytes);
        world_->SetLastWriteDosTime(At(dir + "\\src.bin"), sourceTime);
        ASSERT_TRUE(Fs().SetAttributes(At(dir + "\\src.bin"), kAttrHidden | kAttrArchive));
        const std::string target = dir + "\\" + c.target;
        // The state is built from the inside out: content, time, attributes, and the lock last. A
        // file that is already locked or read-only would refuse the earlier steps. Attributes of 0
        // leave those the file got when it was written.
        if (c.targetExists) {
            Write(target, "old");
            world_->SetLastWriteDosTime(At(target), targetTime);
            if (c.targetAttributes) {
                ASSERT_TRUE(Fs().SetAttributes(At(target), c.targetAttributes));
            }
            if (c.targetLocked) world_->LockFile(At(target), true);
        }

        EXPECT_EQ(Fs().CopyFile(At(dir + "\\src.bin"), At(target), c.overwrite), c.expected);

        // The lock has to go before the checks, since reading a locked file fails with a sharing
        // violation.
        if (c.targetLocked) world_->LockFile(At(target), false);
        if (c.expected == kErrorSuccess) {
            EXPECT_EQ(Read(target), sourceBytes);
            const FindEntry e = Entry(target);
            EXPECT_EQ(e.dosTime, sourceTime);
            // CopyFile takes the source's attributes along: the source was made hidden, so the
            // copy must be hidden too, also where it replaced a file that was not. CopyFileAs,
            // tested below, follows the attributes it is given instead.
            EXPECT_EQ(e.attributes & (kAttrHidden | kAttrReadOnly), kAttrHidden) << std::hex << e.attributes;
        } else if (c.targetExists) {
            EXPECT_EQ(Read(target), "old");
            EXPECT_EQ(Entry(target).dosTime, targetTime);
        } else {
            EXPECT_FALSE(Fs().FileExists(At(target)));
        }
        EXPECT_EQ(Read(dir + "\\src.bin"), sourceBytes);  // the source is never touched
        // DeleteFile refuses a read-only file, so the bit is taken off again before the test
        // leaves the file behind.
        if (c.targetAttributes & kAttrReadOnly) Fs().SetAttributes(At(target), kAttrArchive);
    }
}

TEST_F(ContractFiles, CopyFileCarriesReadOnlyAndFailsForMissingSource) {
    Write("ro-src.txt", "ro");
    ASSERT_TRUE(Fs().SetAttributes(At("ro-src.txt"), platform::kAttrReadOnly));
    // The copy inherits the read-only bit, and so stands in the way of the next copy onto it: the
    // second call fails with access denied although overwriting is allowed.
    ASSERT_EQ(Fs().CopyFile(At("ro-src.txt"), At("ro-copy.txt"), false), platform::kErrorSuccess);
    EXPECT_NE(Fs().GetAttributes(At("ro-copy.txt")) & platform::kAttrReadOnly, 0u);
    EXPECT_EQ(Fs().CopyFile(At("ro-src.txt"), At("ro-copy.txt"), true), platform::kErrorAccessDenied);

    // The two missing sources tell the error codes apart: kErrorFileNotFound when the folder is
    // there and the file is not, kErrorPathNotFound when the folder itself is missing.
    EXPECT_EQ(Fs().CopyFile(At("nothing.txt"), At("copy.txt"), true), platform::kErrorFileNotFound);
    EXPECT_EQ(Fs().CopyFile(At("Missing\\nothing.txt"), At("copy.txt"), true), platform::kErrorPathNotFound);
    EXPECT_FALSE(Fs().FileExists(At("copy.txt")));
    for (const char* name : {"ro-src.txt", "ro-copy.txt"}) Fs().SetAttributes(At(name), platform::kAttrArchive);
}

// The installer's copy: overwrites where CopyFile with overwrite would, and the
// copy has the attributes and the time it was given, whatever the target had;
// the caller hears of the data as it is written.
TEST_F(ContractFiles, CopyFileAsGivesTheCopyItsAttributesAndTime) {
    const std::uint32_t sourceTime = PackDosTime({2021, 7, 4, 15, 26, 8});
    // The same day as the source's time, but at midnight. A copy that ignored the time it was
    // given would show 15:26:08 and fail; with no time given, 15:26:08 is what it must show.
    const std::uint32_t mark = PackDosTime({2021, 7, 4, 0, 0, 0});
    const std::uint32_t targetTime = PackDosTime({2019, 1, 2, 3, 4, 6});
    using namespace platform;
    struct Case {
        const char* label;
        std::uint32_t targetAttributes;  // 0: no target
        bool targetLocked;
        const char* source;  // relative to the case's folder
        const char* target;
        std::uint32_t given;
        std::optional<std::uint32_t> time;
        long expected;
    };
    // In the cases that fail with a target present, the old content and time must survive. For
    // "source missing" this means the source has to be opened before the target is emptied.
    const Case cases[] = {
        {"new copy, marked", 0, false, "src.bin", "out.bin", kAttrArchive, mark, kErrorSuccess},
        {"new copy, source's time", 0, false, "src.bin", "out.bin", kAttrNormal, std::nullopt, kErrorSuccess},
        {"new hidden copy", 0, false, "src.bin", "out.bin", kAttrHidden | kAttrArchive, mark, kErrorSuccess},
        {"over a plain file", kAttrArchive, false, "src.bin", "out.bin", kAttrArchive, mark, kErrorSuccess},
        // Windows refuses a plain create over a hidden file; the copy must not.
        {"over a hidden file", kAttrHidden, false, "src.bin", "out.bin", kAttrArchive, mark, kErrorSuccess},
        {"over a read-only file", kAttrReadOnly, false, "src.bin", "out.bin", kAttrArchive, mark, kErrorAccessDenied},
        {"over a locked file", kAttrArchive, true, "src.bin", "out.bin", kAttrArchive, mark, kErrorSharingViolation},
        {"target folder missing", 0, false, "src.bin", "Missing\\out.bin", kAttrArchive, mark, kErrorPathNotFound},
        {"source missing", kAttrArchive, false, "none.bin", "out.bin", kAttrArchive, mark, kErrorFileNotFound},
    };
    const std::string sourceBytes =
        std::string("copied\r\n\x00\xFF", 10) + std::string(300000, 'x');  // more than one read
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string dir = std::string("CopyAs").append(std::to_string(n++));
        Folder(dir);
        Write(dir + "\\src.bin", sourceBytes);
        world_->SetLastWriteDosTime(At(dir + "\\src.bin"), sourceTime);
        // The source is read-only while none of the cases asks for a read-only copy, so a bit
        // carried over from the source, as CopyFile does it, would show up in the attribute check.
        ASSERT_TRUE(Fs().SetAttributes(At(dir + "\\src.bin"), kAttrReadOnly));
        const std::string target = dir + "\\" + c.target;
        if (c.targetAttributes) {
            Write(target, "old");
            world_->SetLastWriteDosTime(At(target), targetTime);
            ASSERT_TRUE(Fs().SetAttributes(At(target), c.targetAttributes));
            if (c.targetLocked) world_->LockFile(At(target), true);
        }

        std::uint64_t reported = 0;
        int parts = 0;
        // The callback is given the size of the part just written, not a running total. The parts
        // are added up here, and the sum must be exactly the 300010 bytes of the source; running
        // totals would add up to more.
        const auto copied = [&](std::uint64_t bytes) {
            reported += bytes;
            ++parts;
        };
        EXPECT_EQ(Fs().CopyFileAs(At(dir + "\\" + c.source), At(target), c.given, c.time, copied), c.expected);

        if (c.targetLocked) world_->LockFile(At(target), false);
        if (c.expected == kErrorSuccess) {
            EXPECT_EQ(Read(target), sourceBytes);
            // Heard of as it went: every byte, in more than one part.
            EXPECT_EQ(reported, sourceBytes.size());
            EXPECT_GE(parts, 2);
            const FindEntry e = Entry(target);
            EXPECT_EQ(e.dosTime, c.time.value_or(sourceTime));
            // Archive is left out: Wine shows it on every file.
            const std::uint32_t shown = kAttrHidden | kAttrSystem | kAttrReadOnly;
            // Only the three bits in the mask are compared, so kAttrNormal, which is none of them,
            // stands for a copy that is neither hidden, system nor read-only.
            EXPECT_EQ(e.attributes & shown, c.given & shown) << std::hex << e.attributes;
        } else if (c.targetAttributes) {
            EXPECT_EQ(Read(target), "old");
            EXPECT_EQ(Entry(target).dosTime, targetTime);
        } else {
            EXPECT_FALSE(Fs().FileExists(At(target)));
        }
        Fs().SetAttributes(At(dir + "\\src.bin"), kAttrArchive);
        if (c.targetAttributes) Fs().SetAttributes(At(target), kAttrArchive);
    }
}

// The installer's copy into place: written under the temporary name with its
// attributes and time, then renamed to the place, never over what is there;
// when the rename is refused the whole copy stays under the temporary name.
TEST_F(ContractFiles, CopyFileIntoPlaceNeverReplacesAndKeepsTheCopyWhenRefused) {
    const std::uint32_t sourceTime = PackDosTime({2021, 7, 4, 15, 26, 8});
    const std::uint32_t mark = PackDosTime({2021, 7, 4, 0, 0, 0});
    const std::uint32_t placeTime = PackDosTime({2019, 1, 2, 3, 4, 6});
    using namespace platform;
    // StaleCopy is the one state that concerns the temporary name; File, LockedFile and Folder put
    // something at the place itself.
    enum class Before { Nothing, File, LockedFile, Folder, StaleCopy };
    struct Case {
        const char* label;
        Before atPlace;
        const char* source;  // relative to the case's folder
        const char* place;
        std::uint32_t given;
        std::optional<std::uint32_t> time;
        long expected;
    };
    // Whatever is at the place, a file, a file held open or a folder, the answer is
    // kErrorAlreadyExists. A held file gives no sharing violation here, unlike with CopyFileAs,
    // because the place is never opened for writing, only named as the goal of the rename.
    const Case cases[] = {
        {"nothing at the place", Before::Nothing, "src.bin", "out.bin", kAttrArchive, mark, kErrorSuccess},
        {"source's time", Before::Nothing, "src.bin", "out.bin", kAttrNormal, std::nullopt, kErrorSuccess},
        {"read-only copy", Before::Nothing, "src.bin", "out.bin", kAttrReadOnly | kAttrArchive, mark, kErrorSuccess},
        {"hidden copy", Before::Nothing, "src.bin", "out.bin", kAttrHidden, mark, kErrorSuccess},
        {"a copy left under the temporary name", Before::StaleCopy, "src.bin", "out.bin", kAttrArchive, mark,
         kErrorSuccess},
        {"a file at the place", Before::File, "src.bin", "out.bin", kAttrArchive, mark, kErrorAlreadyExists},
        {"a file held open at the place", Before::LockedFile, "src.bin", "out.bin", kAttrArchive, mark,
         kErrorAlreadyExists},
        {"a folder at the place", Before::Folder, "src.bin", "out.bin", kAttrArchive, mark, kErrorAlreadyExists},
        {"the place's folder missing", Before::Nothing, "src.bin", "Missing\\out.bin", kAttrArchive, mark,
         kErrorPathNotFound},
        {"source missing", Before::Nothing, "none.bin", "out.bin", kAttrArchive, mark, kErrorFileNotFound},
    };
    const std::string sourceBytes = std::string("placed\r\n\x00\xFF", 10) + std::string(300000, 'p');
    const std::uint32_t shown = kAttrHidden | kAttrSystem | kAttrReadOnly;  // Wine shows archive on every file
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string dir = std::string("IntoPlace").append(std::to_string(n++));
        Folder(dir);
        Write(dir + "\\src.bin", sourceBytes);
        world_->SetLastWriteDosTime(At(dir + "\\src.bin"), sourceTime);
        const std::string place = dir + "\\" + c.place;
        // The temporary name is built from the case's folder and not from the place. With
        // "Missing\out.bin" as the place the temporary file can therefore still be written in
        // full, and it is the rename that fails.
        const std::string temporary = dir + "\\out.bin.part";
        if (c.atPlace == Before::File || c.atPlace == Before::LockedFile) {
            Write(place, "old");
            world_->SetLastWriteDosTime(At(place), placeTime);
            if (c.atPlace == Before::LockedFile) world_->LockFile(At(place), true);
        }
        if (c.atPlace == Before::Folder) Folder(place);
        // A shorter leftover that must be overwritten without an error. If the copy were appended
        // to it, or refused because of it, the comparison with the source's bytes would fail.
        if (c.atPlace == Before::StaleCopy) Write(temporary, "half a cop");

        std::uint64_t reported = 0;
        int parts = 0;
        const auto copied = [&](std::uint64_t bytes) {
            reported += bytes;
            ++parts;
        };
        EXPECT_EQ(Fs().CopyFileIntoPlace(At(dir + "\\" + c.source), At(temporary), At(place), c.given, c.time, copied),
                  c.expected);

        if (c.atPlace == Before::LockedFile) world_->LockFile(At(place), false);
        // Where the whole copy is: at the place, or under the temporary name when it was refused.
        const std::string copy = c.expected == kErrorSuccess ? place : temporary;
        // kErrorPathNotFound belongs with the complete copies, because in this table it comes from
        // the rename, after all bytes were written. Only a missing source leaves nothing to
        // compare.
        if (c.expected == kErrorSuccess || c.expected == kErrorAlreadyExists || c.expected == kErrorPathNotFound) {
            EXPECT_EQ(Read(copy), sourceBytes);
            EXPECT_EQ(reported, sourceBytes.size());
            EXPECT_GE(parts, 2);
            const FindEntry e = Entry(copy);
            EXPECT_EQ(e.dosTime, c.time.value_or(sourceTime));
            // The attributes and time must already be on the copy under the temporary name: the
            // refused cases look for them there, and the successful ones show that the rename kept
            // them.
            EXPECT_EQ(e.attributes & shown, c.given & shown) << std::hex << e.attributes;
            Fs().SetAttributes(At(copy), kAttrArchive);
        }
        if (c.expected == kErrorSuccess) {
            EXPECT_FALSE(Fs().FileExists(At(temporary)));
        }
        // A missing source must be noticed before the temporary file is created, or the file must
        // be gone again: a caller finding it would take it for a whole copy.
        if (c.expected == kErrorFileNotFound) {
            EXPECT_FALSE(Fs().FileExists(At(temporary)));
            EXPECT_FALSE(Fs().FileExists(At(place)));
        }
        // What was at the place is as it was.
        if (c.atPlace == Before::File || c.atPlace == Before::LockedFile) {
            EXPECT_EQ(Read(place), "old");
            EXPECT_EQ(Entry(place).dosTime, placeTime);
        }
        if (c.atPlace == Before::Folder) {
            EXPECT_TRUE(Fs().FolderExists(At(place)));
        }
    }
}

// Last-write times come and go as packed DOS date and time (local time, 2-second steps).
TEST_F(ContractFiles, DosTimeRoundTripsThroughAnOpenFile) {
    // Summer and winter dates are both in the table, so where the local zone has summer time a
    // conversion with one fixed offset would be an hour off for some of them. The year 2050 lies
    // beyond what a signed 32-bit count of seconds since 1970 can hold.
    const DosDateTime times[] = {
        {2024, 5, 17, 13, 45, 30},
        {1999, 12, 31, 23, 59, 58},
        {2001, 1, 1, 0, 0, 0},  // an installed file's time of day
        {2050, 7, 1, 12, 0, 2},
    };
    Write("time.txt", "t");
    for (const DosDateTime& t : times) {
        const std::uint32_t packed = PackDosTime(t);
        SCOPED_TRACE(std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
                     std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second));
        {
            // The error starts at a value that is not success, so OpenForUpdate has to write it on
            // success as well. The inner block ends the first file object's life before the file
            // is opened again, so the second reading comes from a new open and not from the object
            // that set the time.
            long error = -1;
            auto file = Fs().OpenForUpdate(At("time.txt"), error);
            ASSERT_TRUE(file);
            EXPECT_EQ(error, platform::kErrorSuccess);
            ASSERT_TRUE(file->SetDosTime(packed));
            EXPECT_EQ(file->GetDosTime(), std::optional<std::uint32_t>(packed));
        }
        long error = -1;
        auto again = Fs().OpenForUpdate(At("time.txt"), error);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetDosTime(), std::optional<std::uint32_t>(packed));
        EXPECT_EQ(Entry("time.txt").dosTime, packed);
    }
    // Odd seconds do not exist in the packed form: 13:45:31 is stored as 13:45:30.
    EXPECT_EQ(PackDosTime({2024, 5, 17, 13, 45, 31}), PackDosTime(times[0]));
    // Opening for update and setting the time must neither shorten nor change the content.
    EXPECT_EQ(Read("time.txt"), "t");
}

TEST_F(ContractFiles, OpenForUpdateFailsLikeWindows) {
    Write("ro.txt", "x");
    ASSERT_TRUE(Fs().SetAttributes(At("ro.txt"), platform::kAttrReadOnly));
    Folder("Dir");
    struct Case {
        const char* path;
        long expected;
    };
    // A folder is refused as access denied and not as missing, as Windows does when a folder is
    // opened like a file.
    const Case cases[] = {
        {"ro.txt", platform::kErrorAccessDenied},
        {"missing.txt", platform::kErrorFileNotFound},
        {"Missing\\file.txt", platform::kErrorPathNotFound},
        {"Dir", platform::kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // 0 is the success code, so an implementation that returns no file but forgets to set the
        // error fails in each case.
        long error = 0;
        EXPECT_FALSE(Fs().OpenForUpdate(At(c.path), error));
        EXPECT_EQ(error, c.expected);
    }
    Fs().SetAttributes(At("ro.txt"), platform::kAttrArchive);
}

TEST_F(ContractFiles, FoldersAreCreatedOnceAndRemovedOnlyWhenEmpty) {
    Folder("Full");
    Folder("Full\\Inner");
    Write("Full\\file.txt", "kept");
    EXPECT_EQ(Fs().CreateFolder(At("Full")), platform::kErrorAlreadyExists);
    // Only the last part of the path is created; a missing parent is an error and is not made
    // along the way.
    EXPECT_EQ(Fs().CreateFolder(At("Missing\\New")), platform::kErrorPathNotFound);

    EXPECT_EQ(Fs().RemoveFolder(At("Full")), platform::kErrorDirNotEmpty);
    EXPECT_EQ(Read("Full\\file.txt"), "kept");
    EXPECT_TRUE(Fs().FolderExists(At("Full\\Inner")));

    EXPECT_EQ(Fs().RemoveFolder(At("Full\\Inner")), platform::kErrorSuccess);
    // Still refused after Inner is gone, because file.txt is left: a file keeps a folder from
    // being removed just as a subfolder does. Once the file is deleted, the same call succeeds.
    EXPECT_EQ(Fs().RemoveFolder(At("Full")), platform::kErrorDirNotEmpty);
    EXPECT_EQ(Fs().DeleteFile(At("Full\\file.txt")), platform::kErrorSuccess);
    EXPECT_EQ(Fs().RemoveFolder(At("Full")), platform::kErrorSuccess);
    EXPECT_FALSE(Fs().FolderExists(At("Full")));
    EXPECT_EQ(Fs().RemoveFolder(At("Full")), platform::kErrorFileNotFound);
}

TEST_F(ContractFiles, FreeBytesAnswersForAFolderAndItsDriveOnly) {
    const std::optional<std::uint64_t> inScratch = Fs().FreeBytes(scratch_);
    ASSERT_TRUE(inScratch.has_value());
    EXPECT_GT(*inScratch, 0u);
    // The drive's root, with or without the backslash, answers for the same volume.
    const std::string root = VolumeRoot(scratch_);
    ASSERT_FALSE(root.empty()) << scratch_;
    // Asked here are the root as VolumeRoot gives it and the scratch folder ending in exactly one
    // backslash. The answers are checked one by one and not against each other, since other
    // programs can change the free space between two calls.
    for (const std::string& asked : {root, RemoveBackslash(scratch_) + "\\"}) {
        const std::optional<std::uint64_t> free = Fs().FreeBytes(asked);
        ASSERT_TRUE(free.has_value()) << asked;
        EXPECT_GT(*free, 0u) << asked;
    }
    // A folder that does not exist, and text that names no folder, cannot be asked.
    EXPECT_FALSE(Fs().FreeBytes(At("Missing\\Deeper")).has_value());
    EXPECT_FALSE(Fs().FreeBytes("").has_value());
}

// What a file of one byte takes on the scratch folder's volume: a power of
// two of at least a sector; a volume that is not there cannot be asked.
TEST_F(ContractFiles, ClusterBytesIsTheVolumesAllocationUnit) {
    const std::string root = VolumeRoot(scratch_);
    ASSERT_FALSE(root.empty()) << scratch_;
    for (const std::string& asked : {root, RemoveBackslash(root)}) {
        const std::optional<std::uint64_t> cluster = Fs().ClusterBytes(asked);
        ASSERT_TRUE(cluster.has_value()) << asked;
        EXPECT_GE(*cluster, 512u) << asked;
        // A power of two has a single bit set, so subtracting 1 clears it and sets the ones below:
        // 4096 & 4095 is 0, while 6144 & 6143 leaves 4096. Zero would pass this test too, but the
        // check for at least 512 above rules it out.
        EXPECT_EQ(*cluster & (*cluster - 1), 0u) << asked << ": " << *cluster;
    }
    EXPECT_FALSE(Fs().ClusterBytes("").has_value());
}

TEST_F(ContractFiles, DeleteFileRefusesReadOnlyAndMissingFiles) {
    Write("ro.txt", "x");
    ASSERT_TRUE(Fs().SetAttributes(At("ro.txt"), platform::kAttrReadOnly));
    EXPECT_EQ(Fs().DeleteFile(At("ro.txt")), platform::kErrorAccessDenied);
    EXPECT_TRUE(Fs().FileExists(At("ro.txt")));
    // The read-only bit alone is what stood in the way: once it is cleared, the same call
    // succeeds. Deleting the file a second time is an error, so a caller that treats a missing
    // file as done has to allow for kErrorFileNotFound.
    ASSERT_TRUE(Fs().SetAttributes(At("ro.txt"), platform::kAttrArchive));
    EXPECT_EQ(Fs().DeleteFile(At("ro.txt")), platform::kErrorSuccess);
    EXPECT_FALSE(Fs().FileExists(At("ro.txt")));
    EXPECT_EQ(Fs().DeleteFile(At("ro.txt")), platform::kErrorFileNotFound);
    EXPECT_EQ(Fs().DeleteFile(At("Missing\\ro.txt")), platform::kErrorPathNotFound);
}

TEST_F(ContractFiles, ReplaceFileMovesTheNewContentIntoPlace) {
    Write("target.proj", "old");
    Write("target.proj.new", "new");
    // The new file comes first and the target second. It is a move, so after success the first
    // name is gone; after a refusal both files must be as they were, which the read-only target
    // below checks.
    EXPECT_EQ(Fs().ReplaceFile(At("target.proj.new"), At("target.proj")), platform::kErrorSuccess);
    EXPECT_EQ(Read("target.proj"), "new");
    EXPECT_FALSE(Fs().FileExists(At("target.proj.new")));

    Write("other.new", "other");
    ASSERT_TRUE(Fs().SetAttributes(At("target.proj"), platform::kAttrReadOnly));
    EXPECT_EQ(Fs().ReplaceFile(At("other.new"), At("target.proj")), platform::kErrorAccessDenied);
    EXPECT_EQ(Read("target.proj"), "new");
    EXPECT_EQ(Read("other.new"), "other");
    EXPECT_EQ(Fs().ReplaceFile(At("gone.new"), At("target.proj")), platform::kErrorFileNotFound);
    Fs().SetAttributes(At("target.proj"), platform::kAttrArchive);
}

// The rename a transaction sets files aside with: never over a file, and a
// read-only file moves like any other.
TEST_F(ContractFiles, MoveFileRenamesButNeverReplaces) {
    Write("kept.txt", "kept");
    Write("moving.txt", "moving");
    EXPECT_EQ(Fs().MoveFile(At("moving.txt"), At("kept.txt")), platform::kErrorAlreadyExists);
    EXPECT_EQ(Read("kept.txt"), "kept");
    EXPECT_EQ(Read("moving.txt"), "moving");
    ASSERT_TRUE(Fs().SetAttributes(At("moving.txt"), platform::kAttrReadOnly));
    EXPECT_EQ(Fs().MoveFile(At("moving.txt"), At("moved.txt")), platform::kErrorSuccess);
    EXPECT_FALSE(Fs().FileExists(At("moving.txt")));
    EXPECT_EQ(Read("moved.txt"), "moving");
    // The read-only bit moves along with the file, so a file set aside and moved back needs no
    // repair of its attributes.
    EXPECT_EQ(Fs().GetAttributes(At("moved.txt")) & platform::kAttrReadOnly, platform::kAttrReadOnly);
    EXPECT_EQ(Fs().MoveFile(At("gone.txt"), At("elsewhere.txt")), platform::kErrorFileNotFound);
    Fs().SetAttributes(At("moved.txt"), platform::kAttrArchive);
}

// Text files come back byte for byte: CR, LF and CR LF line ends, no final line
// end, NUL and Ctrl-Z, nothing added or removed.
TEST_F(ContractFiles, ReadFileReturnsTheBytesExactly) {
    std::string big;
    for (int i = 0; big.size() < 100000; ++i)
        big.append("line ").append(std::to_string(i)).append(i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"mixed line ends, no final line end", "one\r\ntwo\nthree\rfour"},
        {"final CR LF", "only\r\n"},
        {"empty", ""},
        {"NUL, 0xFF and Ctrl-Z", std::string("a\0b\xFF\x1A tail", 10)},
        {"large", big},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string("text").append(std::to_string(n++)).append(".txt");
        Write(name, c.bytes);
        EXPECT_EQ(Read(name), c.bytes);
        EXPECT_EQ(Entry(name).size, c.bytes.size());
    }
    // Loaded as lines the way the setup configuration is: every line end counts, the last line needs none.
    StringList lines;
    // text0.txt is the file of the first case, the one with mixed line ends, so that case has to
    // stay first in the table. Its CR LF counts as one line end and gives no empty line between
    // "one" and "two".
    lines.SetText(Read("text0.txt"));
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"one", "two", "three", "four"}));
    Write("text0.txt", "short");  // truncates
    EXPECT_EQ(Read("text0.txt"), "short");
    std::string bytes = "untouched";
    EXPECT_EQ(Fs().ReadFile(At("missing.txt"), bytes), platform::kErrorFileNotFound);
    EXPECT_EQ(Fs().WriteFile(At("Missing\\new.txt"), "x"), platform::kErrorPathNotFound);
}

TEST_F(ContractFiles, LockedFileCannotBeUsed) {
    Write("locked.txt", "held");
    Write("other.txt", "other");
    world_->LockFile(At("locked.txt"), true);
    std::string bytes;
    long error = 0;
    struct Case {
        const char* label;
        long result;
        long expected;
    };
    const long sharing = platform::kErrorSharingViolation;
    // The calls run while the table is being built, from the first row to the last and all under
    // the lock; the loop afterwards only compares their results. A new row must therefore not
    // depend on the lock being released, nor change a file that a later row uses.
    const Case cases[] = {
        {"copy over it", Fs().CopyFile(At("other.txt"), At("locked.txt"), true), sharing},
        {"copy from it", Fs().CopyFile(At("locked.txt"), At("copy.txt"), true), sharing},
        {"delete it", Fs().DeleteFile(At("locked.txt")), sharing},
        {"read it", Fs().ReadFile(At("locked.txt"), bytes), sharing},
        {"write it", Fs().WriteFile(At("locked.txt"), "new"), sharing},
        {"open it", (Fs().OpenForUpdate(At("locked.txt"), error), error), sharing},
        {"move it away", Fs().ReplaceFile(At("locked.txt"), At("moved.txt")), sharing},
        {"rename it", Fs().MoveFile(At("locked.txt"), At("moved.txt")), sharing},
        // Replacing an open file is refused as access, not as sharing.
        {"replace it", Fs().ReplaceFile(At("other.txt"), At("locked.txt")), platform::kErrorAccessDenied},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.label;
    // The checks below read and delete the file, which the lock would refuse. That the delete
    // succeeds also shows that none of the refused calls left the file open.
    world_->LockFile(At("locked.txt"), false);
    EXPECT_EQ(Read("locked.txt"), "held");
    EXPECT_FALSE(Fs().FileExists(At("copy.txt")));
    EXPECT_FALSE(Fs().FileExists(At("moved.txt")));
    EXPECT_EQ(Read("other.txt"), "other");
    EXPECT_EQ(Fs().DeleteFile(At("locked.txt")), platform::kErrorSuccess);
}

TEST_F(ContractFiles, RecycledFileLeavesItsFolderForTheBin) {
    const std::string name = "OrvikContractRecycled.txt";
    Write(name, "to the bin");
    ASSERT_TRUE(Sh().RecycleFile(At(name)));
    EXPECT_FALSE(Fs().FileExists(At(name)));
    // Nothing at all may remain in the scratch folder, so a recycled file may not just be renamed
    // within it or moved to a subfolder there.
    EXPECT_TRUE(SortedNames(Fs().Find(At("*.*"))).empty());
    // The bin is asked by the bare name, without the folder the file came from, which is why the
    // file has a name that other files are unlikely to share.
    EXPECT_TRUE(world_->RecycleBinHolds(name));
    EXPECT_FALSE(Sh().RecycleFile(At("never-there.txt")));
}

// Adds nothing to the fixture; the separate type gives the shell's tests a suite name of their own
// in gtest, while they use the same world and scratch folder.
class ContractShell : public ContractFiles {};

TEST_F(ContractShell, SystemTextsAndCodePage) {
    EXPECT_FALSE(Sh().ErrorText(platform::kErrorFileNotFound).empty());
    EXPECT_FALSE(Sh().ErrorText(platform::kErrorAccessDenied).empty());
    EXPECT_NE(Sh().ErrorText(platform::kErrorFileNotFound), Sh().ErrorText(platform::kErrorAccessDenied));

    // "Ä€" in Windows-1252: C4 80.
    const std::wstring wide = Sh().ToWide("\xC4\x80");
    // The second byte is the telling one: Windows-1252 maps 0x80 to the euro sign, U+20AC, while
    // simply widening the byte would give U+0080. The way back must give the same two bytes again.
    EXPECT_EQ(wide, std::wstring(L"\u00C4\u20AC"));
    EXPECT_EQ(Sh().ToAnsi(wide), "\xC4\x80");
    EXPECT_EQ(Sh().ToAnsi(Sh().ToWide("plain ASCII")), "plain ASCII");
}

TEST_F(ContractShell, TheClockNeverRunsBackwards) {
    std::uint64_t last = Sh().TickCount();
    for (int reading = 0; reading < 1000; ++reading) {
        const std::uint64_t now = Sh().TickCount();
        // Equal readings are allowed, as the clock may advance in steps longer than one turn of
        // the loop.
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST_F(ContractShell, FoldersEnvironmentAndProgram) {
    for (const std::string& dir : {Sh().WindowsDir(), Sh().SystemDir()}) {
        SCOPED_TRACE(dir);
        // The length is checked first because the lines below index the second and the last
        // character. Without a backslash at the end, a file name can be joined on with one as At
        // does it.
        ASSERT_GE(dir.size(), 3u);
        EXPECT_EQ(dir[1], ':');
        EXPECT_NE(dir.back(), '\\');
    }
    EXPECT_FALSE(Sh().GetEnv("APPDATA").empty());
    // Names of environment variables are matched without regard to case, as on Windows; a variable
    // that is not set gives an empty text.
    EXPECT_EQ(Sh().GetEnv("appdata"), Sh().GetEnv("APPDATA"));
    EXPECT_TRUE(Sh().GetEnv("ORVIK_CONTRACT_SURELY_UNSET").empty());
    const std::string program = Upper(Sh().ProgramPath());
    ASSERT_GE(program.size(), 4u);
    EXPECT_EQ(program.substr(program.size() - 4), ".EXE");
    EXPECT_FALSE(Sh().FindTopWindow("Orvik contract: no window has this title"));
    // The running programs are listed by full path, this one among them.
    const std::vector<std::string> running = Sh().RunningProgramPaths();
    // The paths are compared in capitals, because the list of running programs may spell the path
    // in another case than ProgramPath does.
    EXPECT_TRUE(std::any_of(running.begin(), running.end(), [&](const std::string& path) {
        return Upper(path) == program;
    })) << program;
    for (const std::string& path : running) EXPECT_TRUE(IsAbsolutePath(path)) << path;
}

}  // namespace
}  // namespace orvik::contract

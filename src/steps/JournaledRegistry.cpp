/*
 * Wraps registry keys with their root and full path, so that a change asked for through a handle
 * can be recorded by name before the inner registry makes it. While the transaction is active, the
 * creating, setting and deleting calls go through a Record method first, and an error there stops
 * the change. Sets of upper-cased names remember what is already recorded, so a repeated change
 * costs no second record. The 8-bit view hands its recording to the UTF-16 view when it has one.
 * Undo reverses one record per call through the inner registry, and relies on the records coming
 * newest first.
 */
#include <algorithm>

#include "common/Text.h"
#include "steps/JournaledViews.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RegKeyHandle;
using platform::RootKey;

// A key opened through the journaled view: the real handle, with where it is.
template <class Char>
struct JournaledKey : RegKeyHandle {
    JournaledKey(RegKey handle, RootKey rootKey, std::basic_string<Char> keyPath, KeyAccess keyAccess)
        : inner(std::move(handle)), root(rootKey), path(std::move(keyPath)), access(keyAccess) {}
    RegKey inner;
    RootKey root;
    // The whole path below the root, not just the last part: records name a key by root and path,
    // and the inner handle is not asked for either.
    std::basic_string<Char> path;
    KeyAccess access;
};

// The cast is unchecked, so the handle must be one that Wrap made for the same Char; a bare inner
// handle or one of the other view would be undefined behaviour.
template <class Char>
JournaledKey<Char>& Opened(RegKeyHandle& handle) {
    return static_cast<JournaledKey<Char>&>(handle);
}

// On failure out is left as it was and the error code is passed on, so a caller gets a wrapped key
// only together with success.
template <class Char>
long Wrap(long rc, RegKey& inner, RootKey root, std::basic_string<Char> path, KeyAccess access, RegKey& out) {
    if (rc == platform::kErrorSuccess && inner)
        out = std::make_unique<JournaledKey<Char>>(std::move(inner), root, std::move(path), access);
    return rc;
}

// An empty side adds no separator: "" and "Software" give "Software", and "Software" and "" give
// "Software" again. A path with a stray backslash would yield another cache key for the same
// registry key.
template <class Char>
std::basic_string<Char> Below(const std::basic_string<Char>& path, const std::basic_string<Char>& sub) {
    if (path.empty()) return sub;
    if (sub.empty()) return path;
    return path + static_cast<Char>('\\') + sub;
}

// Names as records keep them: the 8-bit view's as they are, the UTF-16 view's in UTF-8.
std::string RecordText(const std::string& text) { return text; }
std::string RecordText(const std::wstring& text) { return Utf16ToUtf8(text); }
// The way back from RecordText. The character type has to be named by the caller, because the
// argument is a std::string in both cases and cannot select the version.
template <class Char>
std::basic_string<Char> FromRecord(const std::string& text);
template <>
std::string FromRecord<char>(const std::string& text) {
    return text;
}
template <>
std::wstring FromRecord<wchar_t>(const std::string& text) {
    return Utf8ToUtf16(text);
}

// Registry names compare without regard to letter case.
template <class Char>
std::string CacheKey(RootKey root, const std::basic_string<Char>& path, const std::basic_string<Char>* name = nullptr) {
    // Root 2, path "Software\App" and name "Dir" give "2|SOFTWARE\APP|DIR"; without a name the
    // text ends after the path. RecordKeyDeleted relies on a key's text being the beginning of
    // those of its values and subkeys.
    std::string key = std::to_string(static_cast<int>(root)) + "|" + UpperAscii(RecordText(path));
    if (name) key += "|" + UpperAscii(RecordText(*name));
    return key;
}

// Kind, not an empty Other, tells a record of a whole key from one of the key's default value,
// whose name is empty as well. Wide says in which view's form the record was written.
template <class Char>
JournalRecord RegistryRecord(JournalKind kind, RootKey root, const std::basic_string<Char>& path,
                             const std::basic_string<Char>* name = nullptr) {
    JournalRecord record;
    record.Kind = kind;
    record.Root = root;
    record.Path = RecordText(path);
    if (name) record.Other = RecordText(*name);
    record.Wide = sizeof(Char) > 1;
    return record;
}

// Absence is a definite answer that can be recorded or accepted. Other errors leave the state
// unknown, so the callers treat them as failures.
bool Gone(long rc) { return rc == platform::kErrorFileNotFound || rc == platform::kErrorPathNotFound; }

// A name the code page could not convert cannot be recorded: the change is not made.
constexpr long kUnconvertible = platform::kErrorInvalidParameter;

}  // namespace

template <class Char>
long JournaledRegistry<Char>::OpenKey(RootKey root, const String& path, KeyAccess access, RegKey& out) {
    RegKey inner;
    // Wrap takes inner by reference and reads it in its body, after the call that fills it, so the
    // order in which the arguments are evaluated does not matter.
    return Wrap<Char>(inner_.OpenKey(root, path, access, inner), inner, root, path, access, out);
}

template <class Char>
long JournaledRegistry<Char>::OpenSubKey(RegKeyHandle& parent, const String& path, KeyAccess access, RegKey& out) {
    JournaledKey<Char>& at = Opened<Char>(parent);
    RegKey inner;
    // The inner registry gets its own parent handle and the relative path; the wrapper gets the
    // joined path, so keys opened below this one can be recorded too.
    return Wrap<Char>(inner_.OpenSubKey(*at.inner, path, access, inner), inner, at.root, Below(at.path, path), access,
                      out);
}

template <class Char>
long JournaledRegistry<Char>::CreateKey(RootKey root, const String& path, RegKey& out) {
    // Recorded before the creation: a run cut short between the two leaves a record of a key that
    // is not there, which Undo accepts, rather than a new key without a record.
    if (tx_.Active())
        if (const long rc = RecordKeysMade(root, path); rc != platform::kErrorSuccess) return rc;
    RegKey inner;
    return Wrap<Char>(inner_.CreateKey(root, path, inner), inner, root, path, KeyAccess::All, out);
}

template <class Char>
long JournaledRegistry<Char>::CreateSubKey(RegKeyHandle& parent, const String& path, RegKey& out) {
    JournaledKey<Char>& at = Opened<Char>(parent);
    const String full = Below(at.path, path);
    if (tx_.Active())
        if (const long rc = RecordKeysMade(at.root, full); rc != platform::kErrorSuccess) return rc;
    RegKey inner;
    return Wrap<Char>(inner_.CreateSubKey(*at.inner, path, inner), inner, at.root, full, KeyAccess::All, out);
}

template <class Char>
long JournaledRegistry<Char>::QueryValue(RegKeyHandle& key, const String& name, platform::RegValue& out) {
    // Reads only unwrap the handle: the inner registry expects the handle it gave out itself.
    return inner_.QueryValue(*Opened<Char>(key).inner, name, out);
}

template <class Char>
long JournaledRegistry<Char>::EnumValue(RegKeyHandle& key, std::uint32_t index, platform::RegNamedValue<Char>& out) {
    return inner_.EnumValue(*Opened<Char>(key).inner, index, out);
}

template <class Char>
long JournaledRegistry<Char>::EnumKey(RegKeyHandle& key, std::uint32_t index, String& out) {
    return inner_.EnumKey(*Opened<Char>(key).inner, index, out);
}

template <class Char>
long JournaledRegistry<Char>::SetValue(RegKeyHandle& key, const String& name, std::uint32_t type,
                                       const std::string& data) {
    JournaledKey<Char>& at = Opened<Char>(key);
    if (tx_.Active())
        if (const long rc = RecordValue(at.root, at.path, name); rc != platform::kErrorSuccess) return rc;
    return inner_.SetValue(*at.inner, name, type, data);
}

template <class Char>
long JournaledRegistry<Char>::DeleteValue(RegKeyHandle& key, const String& name) {
    JournaledKey<Char>& at = Opened<Char>(key);
    // A value that is not there can be recorded too, as absent; its undo finds nothing to delete
    // and still succeeds.
    if (tx_.Active())
        if (const long rc = RecordValue(at.root, at.path, name); rc != platform::kErrorSuccess) return rc;
    return inner_.DeleteValue(*at.inner, name);
}

template <class Char>
long JournaledRegistry<Char>::DeleteKey(RootKey root, const String& path) {
    if (tx_.Active())
        if (const long rc = RecordKeyDeleted(root, path); rc != platform::kErrorSuccess) return rc;
    return inner_.DeleteKey(root, path);
}

template <class Char>
long JournaledRegistry<Char>::DeleteSubKey(RegKeyHandle& parent, const String& name) {
    JournaledKey<Char>& at = Opened<Char>(parent);
    if (tx_.Active())
        if (const long rc = RecordKeyDeleted(at.root, Below(at.path, name)); rc != platform::kErrorSuccess) return rc;
    return inner_.DeleteSubKey(*at.inner, name);
}

template <class Char>
bool JournaledRegistry<Char>::Widen(const String& text, std::wstring& out) {
    if constexpr (sizeof(Char) == 1) {
        if (const auto known = widened_.find(text); known != widened_.end()) {
            out = known->second;
            return true;
        }
        out = shell_->ToWide(text);
        // An empty result for a text that is not empty is the sign of a failed conversion. An
        // empty text is valid, as it names a key's default value.
        if (out.empty() && !text.empty()) return false;
        widened_.emplace(text, out);
        return true;
    } else {
        out = text;
        return true;
    }
}

template <class Char>
long JournaledRegistry<Char>::RecordKeysMade(RootKey root, const String& path) {
    if constexpr (sizeof(Char) == 1) {
        std::wstring widePath;
        // With a UTF-16 view at hand its caches are the ones used, so a change through either view
        // counts as recorded for both.
        if (wide_) return Widen(path, widePath) ? wide_->RecordKeysMade(root, widePath) : kUnconvertible;
    }
    if (tx_.StopRequested()) return platform::kErrorCancelled;
    if (knownKeys_.count(CacheKey(root, path))) return platform::kErrorSuccess;
    // Outermost first: the undo, newest first, deletes the innermost first.
    String prefix;
    // Once one key is missing, those below it must be too, so they are recorded without a probe.
    // For "Software\App\Run" with only "Software" there, the probes are "Software" and
    // "Software\App", and the records are "Software\App" and then "Software\App\Run".
    bool missing = false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(static_cast<Char>('\\'), start);
        if (end == String::npos) end = path.size();
        // Empty parts, from a leading, trailing or doubled backslash, are skipped; an empty path
        // records nothing.
        if (end > start) {
            prefix = Below(prefix, path.substr(start, end - start));
            const std::string cached = CacheKey(root, prefix);
            if (!missing && !knownKeys_.count(cached)) {
                RegKey probe;
                const long rc = inner_.OpenKey(root, prefix, KeyAccess::Read, probe);
                if (Gone(rc))
                    missing = true;
                else if (rc != platform::kErrorSuccess)
                    return tx_.Unrecorded(rc);  // whether it is there cannot be told: the key is not made
            }
            if (missing) {
                if (!tx_.Record(RegistryRecord<Char>(JournalKind::KeyMade, root, prefix)))
                    return platform::kErrorAccessDenied;
                // Marked only after its record is in: RecordValue skips the values of such a key,
                // trusting that the key's own undo removes them.
                madeKeys_.insert(cached);
            }
            knownKeys_.insert(cached);
        }
        start = end + 1;
    }
    return platform::kErrorSuccess;
}

template <class Char>
long JournaledRegistry<Char>::RecordValue(RootKey root, const String& path, const String& name) {
    if constexpr (sizeof(Char) == 1) {
        std::wstring widePath, wideName;
        if (wide_)
            return Widen(path, widePath) && Widen(name, wideName) ? wide_->RecordValue(root, widePath, wideName)
                                                                  : kUnconvertible;
    }
    if (tx_.StopRequested()) return platform::kErrorCancelled;
    const std::string cached = CacheKey(root, path, &name);
    // The oldest picture of a value is the one its undo restores; a key the
    // run made goes with all its values.
    if (imaged_.count(cached) || madeKeys_.count(CacheKey(root, path))) return platform::kErrorSuccess;
    JournalRecord record = RegistryRecord<Char>(JournalKind::Value, root, path, &name);
    RegKey reader;
    long rc = inner_.OpenKey(root, path, KeyAccess::Read, reader);
    if (rc == platform::kErrorSuccess) {
        // The order record goes in before the value's. Undone newest first, the value is then back
        // in place before RestoreValueOrder sorts the key.
        if (const long listed = RecordValueOrder(root, path, *reader); listed != platform::kErrorSuccess) return listed;
        platform::RegValue value;
        rc = inner_.QueryValue(*reader, name, value);
        if (rc == platform::kErrorSuccess) {
            // Existed parts the two undos: with it the old type and data are written back, without
            // it the value is deleted. A missing key ends in the second case too.
            record.Existed = true;
            record.Number = value.type;
            record.Data = value.data;
        } else if (!Gone(rc)) {
            return tx_.Unrecorded(rc);
        }
    } else if (!Gone(rc)) {
        return tx_.Unrecorded(rc);
    }
    if (!tx_.Record(record)) return platform::kErrorAccessDenied;
    // Noted only after the record succeeded, so that a failed attempt is not taken for a picture
    // on the next change.
    imaged_.insert(cached);
    return platform::kErrorSuccess;
}

template <class Char>
long JournaledRegistry<Char>::RecordValueOrder(RootKey root, const String& path, RegKeyHandle& reader) {
    const std::string cached = CacheKey(root, path);
    if (ordered_.count(cached)) return platform::kErrorSuccess;
    // The keys whose order the IDE reads (palette pages, Known Packages, library
    // paths) hold tens of values. A key far larger is a list whose order means
    // nothing, such as the install log of a big library: its values are not
    // copied into one record, which would grow past what a registry value holds.
    constexpr size_t kMaxValues = 1024;
    constexpr size_t kMaxBytes = size_t{256} * 1024;
    std::vector<RecordedValue> values;
    size_t bytes = 0;
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<Char> value;
        const long rc = inner_.EnumValue(reader, index, value);
        if (rc == platform::kErrorNoMoreItems) break;
        if (rc != platform::kErrorSuccess) return tx_.Unrecorded(rc);  // the order cannot be kept: not changed
        bytes += value.value.data.size() + RecordText(value.name).size();
        // Checked before the value is added: 1024 values still fit and the 1025th ends the
        // listing, as does a total above 262144 bytes of names and data. The key is marked as
        // handled without a record, so later changes do not list it again.
        if (values.size() >= kMaxValues || bytes > kMaxBytes) {
            ordered_.insert(cached);
            return platform::kErrorSuccess;
        }
        values.push_back({RecordText(value.name), value.value.type, std::move(value.value.data)});
    }
    JournalRecord record = RegistryRecord<Char>(JournalKind::ValueOrder, root, path);
    record.Data = EncodeValueList(values);
    if (!tx_.Record(record)) return platform::kErrorAccessDenied;
    ordered_.insert(cached);
    return platform::kErrorSuccess;
}

// Suppose A, B, C were recorded and the key now lists A, C, B. The first place that differs is
// B's, so B is deleted and set, then C, which gives A, B, C. Values before that place are not
// touched.
template <class Char>
bool JournaledRegistry<Char>::RestoreValueOrder(const JournalRecord& record) {
    const std::optional<std::vector<RecordedValue>> was = DecodeValueList(record.Data);
    if (!was) return false;
    RegKey key;
    const long rc = inner_.OpenKey(record.Root, FromRecord<Char>(record.Path), KeyAccess::All, key);
    // Without the key there is no order to restore, and the undo counts as done.
    if (Gone(rc)) return true;
    if (rc != platform::kErrorSuccess) return false;
    std::vector<std::string> now;  // upper-cased names, as listed now
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<Char> value;
        const long listed = inner_.EnumValue(*key, index, value);
        if (listed == platform::kErrorNoMoreItems) break;
        if (listed != platform::kErrorSuccess) return false;
        now.push_back(UpperAscii(RecordText(value.name)));
    }
    // The recorded values that are there now, in the order they are listed.
    std::vector<std::string> recorded;
    for (const RecordedValue& value : *was) recorded.push_back(UpperAscii(value.Name));
    std::vector<std::string> listedNow;
    // Names that were not recorded are left out, so that they cannot shift the comparison of
    // places below.
    for (const std::string& name : now)
        if (std::find(recorded.begin(), recorded.end(), name) != recorded.end()) listedNow.push_back(name);
    size_t first = 0;
    while (first < recorded.size() && first < listedNow.size() && recorded[first] == listedNow[first]) ++first;
    // From the first value out of place on, each is deleted and set again in
    // its turn, which lists it last: the recorded order comes back. The newer
    // records of the key are undone by now, so each recorded value belongs
    // there: one missing is one an undo cut short had deleted, and is set again
    // from the record, which stays until this undo has completed.
    for (size_t i = first; i < was->size(); ++i) {
        const RecordedValue& value = (*was)[i];
        const String name = FromRecord<Char>(value.Name);
        const long deleted = inner_.DeleteValue(*key, name);
        // A value already missing is no failure here, as the next step sets it anyway.
        if (deleted != platform::kErrorSuccess && !Gone(deleted)) return false;
        if (inner_.SetValue(*key, name, value.Type, value.Data) != platform::kErrorSuccess) return false;
    }
    return true;
}

template <class Char>
long JournaledRegistry<Char>::RecordKeyDeleted(RootKey root, const String& path) {
    if constexpr (sizeof(Char) == 1) {
        std::wstring widePath;
        if (wide_) return Widen(path, widePath) ? wide_->RecordKeyDeleted(root, widePath) : kUnconvertible;
    }
    if (tx_.StopRequested()) return platform::kErrorCancelled;
    RegKey reader;
    long rc = inner_.OpenKey(root, path, KeyAccess::Read, reader);
    if (Gone(rc)) return platform::kErrorSuccess;  // nothing to delete: the call fails by itself
    if (rc != platform::kErrorSuccess) return tx_.Unrecorded(rc);
    std::vector<platform::RegNamedValue<Char>> values;
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<Char> value;
        rc = inner_.EnumValue(*reader, index, value);
        if (rc == platform::kErrorNoMoreItems) break;
        if (rc != platform::kErrorSuccess) return tx_.Unrecorded(rc);  // not all of it could be recorded: not deleted
        // The whole list is read before anything is recorded: a read that fails midway leaves no
        // records behind, and the reverse order below needs the end first.
        values.push_back(std::move(value));
    }
    // Last first: the undo, newest first, puts them back in their order.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        const platform::RegNamedValue<Char>& value = *it;
        // An older record already holds this value as it was before its first change, and that is
        // the state to return to.
        if (imaged_.count(CacheKey(root, path, &value.name))) continue;
        JournalRecord record = RegistryRecord<Char>(JournalKind::Value, root, path, &value.name);
        record.Existed = true;
        record.Number = value.value.type;
        record.Data = value.value.data;
        if (!tx_.Record(record)) return platform::kErrorAccessDenied;
    }
    // Last of the group, so it is undone first: the key is there again before its values are
    // written back.
    if (!tx_.Record(RegistryRecord<Char>(JournalKind::KeyDeleted, root, path))) return platform::kErrorAccessDenied;
    // Whatever is written there from now on is recorded afresh.
    const std::string gone = CacheKey(root, path);
    // The comparison covers the beginning of the text, so the key's own entry goes along with
    // those of its values and subkeys. A stale entry would let a key made anew at this path pass
    // as already recorded.
    for (std::set<std::string>* cache : {&knownKeys_, &imaged_, &madeKeys_, &ordered_})
        for (auto it = cache->begin(); it != cache->end();)
            it = it->compare(0, gone.size(), gone) == 0 ? cache->erase(it) : std::next(it);
    return platform::kErrorSuccess;
}

template <class Char>
bool JournaledRegistry<Char>::Undo(const JournalRecord& record) {
    const String path = FromRecord<Char>(record.Path);
    switch (record.Kind) {
        case JournalKind::Value: {
            RegKey key;
            if (record.Existed) {
                // CreateKey rather than OpenKey, so that the value can be written back even when
                // its key is gone.
                return inner_.CreateKey(record.Root, path, key) == platform::kErrorSuccess &&
                       inner_.SetValue(*key, FromRecord<Char>(record.Other), record.Number, record.Data) ==
                           platform::kErrorSuccess;
            }
            const long rc = inner_.OpenKey(record.Root, path, KeyAccess::Write, key);
            if (Gone(rc)) return true;
            if (rc != platform::kErrorSuccess) return false;
            const long deleted = inner_.DeleteValue(*key, FromRecord<Char>(record.Other));
            return deleted == platform::kErrorSuccess || Gone(deleted);
        }
        case JournalKind::KeyMade: {
            const long rc = inner_.DeleteKey(record.Root, path);
            // A key already gone counts as undone, so an undo that was cut short can be run again.
            return rc == platform::kErrorSuccess || Gone(rc);
        }
        case JournalKind::KeyDeleted: {
            RegKey key;
            return inner_.CreateKey(record.Root, path, key) == platform::kErrorSuccess;
        }
        case JournalKind::ValueOrder: return RestoreValueOrder(record);
        // Kinds that are not registry changes, such as those of files, are refused here.
        default: return false;
    }
}

// The member definitions are in this source file, so both views are instantiated here for the
// other sources to link against.
template class JournaledRegistry<char>;
template class JournaledRegistry<wchar_t>;

}  // namespace orvik

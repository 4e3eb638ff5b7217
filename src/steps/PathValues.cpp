#include "steps/PathValues.h"

#include "common/StringList.h"
#include "common/Text.h"
#include "platform/Registry.h"

namespace orvik {

namespace {

using IdePath = TComponentInstall::IdePath;

const char* NameOf(IdePath which) {
    switch (which) {
        case IdePath::Library: return "Library";
        case IdePath::Library64: return "Library64";
        case IdePath::Include64: return "Include64";
        case IdePath::Browsing: return "Browsing";
        case IdePath::Library64x: return "Library64x";
        case IdePath::Include64x: return "Include64x";
    }
    return "";
}

const char* Description(IdePath which) {
    switch (which) {
        case IdePath::Library: return "library path";
        case IdePath::Library64: return "Win64 library path";
        case IdePath::Include64: return "Win64 include path";
        case IdePath::Browsing: return "browsing path";
        case IdePath::Library64x: return "Win64x library path";
        case IdePath::Include64x: return "Win64x include path";
    }
    return "path";
}

std::string TypeName(std::uint32_t type) {
    switch (type) {
        case platform::kRegNone: return "REG_NONE";
        case platform::kRegBinary: return "REG_BINARY";
        case platform::kRegDword: return "REG_DWORD";
        case platform::kRegMultiSz: return "REG_MULTI_SZ";
        default: return "type " + std::to_string(type);
    }
}

}  // namespace

bool RecordCreatedPath(SetupSession& session, IdePath which) {
    StringList names;
    try {
        names = SplitList(session.Log.ReadLogText(kCreatedPathsValue));
    } catch (const std::exception&) {
        // a value of another type (a hand edit) is replaced
    }
    for (const std::string& name : names.Lines())
        if (name == NameOf(which)) return true;
    names.Add(NameOf(which));
    return session.Log.WriteLogText(kCreatedPathsValue, JoinList(names));
}

bool WasCreated(const LogContents& log, IdePath which) {
    const std::optional<std::string> names = log.Text(kCreatedPathsValue);
    if (!names) return false;
    for (const std::string& name : SplitList(*names).Lines())
        if (name == NameOf(which)) return true;
    return false;
}

std::string PathNotTextNote(const SetupSession& session, IdePath which, const std::string& folder, bool removing) {
    std::string key, name;
    std::uint32_t type = platform::kRegNone;
    if (!session.Install.PathValueType(which, key, name, type)) return {};
    if (type == platform::kRegSz || type == platform::kRegExpandSz) return {};
    const std::string where = "HKEY_CURRENT_USER\\" + session.Install.QualifyKey(key);
    return std::string("The IDE's ") + Description(which) + " was left as it is: its value \"" + name + "\" in " +
           where + " is stored as " + TypeName(type) + ", not as text (REG_SZ or REG_EXPAND_SZ), and Setup does not " +
           "rewrite it in another form. " +
           (removing ? "Take \"" + folder + "\" out of it yourself." : "Add \"" + folder + "\" to it yourself.");
}

}  // namespace orvik

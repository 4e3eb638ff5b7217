// The IDEs the test worlds seed, named by what they are, with the facts both
// the steps' world and the setup window's world build on: the configuration's
// language, the IDE model's version, the base key and the root folder.
#pragma once

namespace orvik::seeded {

enum class Ide { DelphiXE7, CppBuilderXE7, Delphi7, CppBuilder1, CppBuilder12 };

struct IdeFacts {
    const char* language;  // the configuration's "Language"
    const char* firstWord;
    int versionCode;
    bool versionGiven;
    const char* regKey;
    const char* rootDir;
};

inline IdeFacts FactsOf(Ide ide) {
    switch (ide) {
        case Ide::DelphiXE7: return {"Delphi XE7", "Delphi", 15, true, "SOFTWARE\\Embarcadero\\BDS\\15.0", "C:\\IDE\\"};
        case Ide::CppBuilderXE7:
            return {"C++Builder XE7", "C++Builder", 15, true, "SOFTWARE\\Embarcadero\\BDS\\15.0", "C:\\IDE\\"};
        case Ide::Delphi7: return {"Delphi 7", "Delphi", 7, false, "SOFTWARE\\Borland\\Delphi\\7.0", "C:\\D7"};
        case Ide::CppBuilder12:
            return {"C++Builder 12", "C++Builder", 23, true, "SOFTWARE\\Embarcadero\\BDS\\23.0", "C:\\IDE\\"};
        case Ide::CppBuilder1:
            return {"C++Builder 1", "C++Builder", 1, false, "SOFTWARE\\Borland\\C++Builder\\1.0", "C:\\CB1"};
    }
    return {};
}

}  // namespace orvik::seeded

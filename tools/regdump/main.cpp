// regdump.exe KEY...: prints each key tree (32-bit view) as the sorted lines of
// tests/win/RegistrySnapshot.h, UTF-8 with LF line ends. KEY is "HKCU\..." or
// "HKLM\..."; a missing key prints nothing. The demo compares the IDE's keys
// before and after with it, because reg.exe's export cuts the last character
// of string values stored without a terminating zero.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "win/RegistrySnapshot.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: regdump HKCU\\Key|HKLM\\Key ...\n", stderr);
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);  // LF stays LF
    for (int i = 1; i < argc; ++i) {
        HKEY root = nullptr;
        std::string rootName;
        std::string path;
        if (!orvik::wintest::ParseKeyName(argv[i], root, rootName, path)) {
            std::fprintf(stderr, "regdump: not a HKCU or HKLM key: %s\n", argv[i]);
            return 2;
        }
        const std::string text = orvik::wintest::JoinLines(orvik::wintest::SnapshotKey(root, rootName, path));
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}

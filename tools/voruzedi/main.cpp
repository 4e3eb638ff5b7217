// voRuzedi.exe "<KeyName>": the add-on's remover, started by Programs and
// Features through the entry's UninstallString. See Remover.h.
#include "Remover.h"

int main(int argc, char** argv) {
    const std::string keyName = voruzedi::KeyNameFromArguments(argc, argv);
    if (keyName.empty()) return voruzedi::kUsage;
    return voruzedi::RemoveAddOn(keyName).exitCode;
}

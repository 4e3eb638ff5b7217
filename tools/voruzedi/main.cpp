// voRuzedi.exe "<KeyName>": the add-on's remover, started by Programs and
// Features through the entry's UninstallString. See Remover.h.
#include "Remover.h"
#include "platform/win32/Win32Platform.h"

int main() {
    orvik::platform::win32::Win32Platform platform;
    const std::string keyName = voruzedi::KeyNameFromArguments(platform.Get().shell.Arguments());
    return voruzedi::RemoveAddOn(platform.Get(), keyName).exitCode;
}

// The one way Windows headers enter this code base. Include this instead of
// <windows.h> wherever the seam headers are also seen: several seam methods
// (CopyFile, DeleteFile, ReplaceFile, SendMessage) share their names with the
// A/W switching macros of the Windows headers, which would otherwise rename
// them in some translation units and not in others. Calls below always name
// the A or W function explicitly.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <objbase.h>
#include <commctrl.h>

#undef CopyFile
#undef DeleteFile
#undef ReplaceFile
#undef MoveFile
#undef SendMessage
#undef CreateDirectory
#undef RemoveDirectory
#undef FindWindow

// Which add-on script lines the installer refuses, and why. A refused line
// stops the whole script before anything is written, so a script can never
// make the installer read from outside its tessel folder or write outside the
// add-on's folder and its Start-menu folder:
//   LINKAS    the shortcut's name must be a plain file name in Programs\Tessel;
//   COPYFILE  the pattern must stay inside the tessel folder beside Setup.exe.
// Plain text rules, shared with tools that check a script ahead of shipping.
#pragma once

#include <string>
#include <vector>

#include "addon/AddOnScript.h"

namespace orvik::addon {

// Why the installer refuses the command; empty when it carries it out.
std::string LineRefusal(const ScriptCommand& command);

// The file name LINKAS gives its shortcut: Name, with ".lnk" appended unless it
// already ends in ".lnk" (any letter case), so "a.lnk.old" becomes "a.lnk.old.lnk".
std::string LinkFileName(const std::string& name);

struct RefusedLine {
    int number = 0;    // line of the file, from 1
    std::string text;  // the line as written
    std::string reason;
};

// Every line of the script (given as its bytes) that the installer would
// refuse, in file order. The line that ends the file is never carried out and
// so never refused.
std::vector<RefusedLine> RefusedLines(const std::string& scriptBytes);

// The paragraph the installer reports for a refused line:
// "Setup.dat line 4 refused: LINKAS=..\Startup\x: <reason>".
std::string RefusalMessage(const RefusedLine& line);

}  // namespace orvik::addon

// A RAD Studio EnvOptions.proj for the tests of the library path edits.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvik::testing {

// A RAD Studio EnvOptions.proj as the IDE lays it out: an empty group first,
// then one group per platform. The library path elements hold the IDE's own
// entries with "$(Platform)" in them. Placeholders {D:<platform>} and
// {C:<platform>} mark the end of each Delphi and C++ element's text.
inline const char kRadStudioTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
    "  <PropertyGroup/>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='Win32'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;"
    "$(BDSCOMMONDIR)\\Dcp;$(BDS)\\include;C:\\Comps\\Acme\\Lib{D:Win32}</DelphiLibraryPath>\r\n"
    "    <DelphiDLLOutputPath>$(BDSCOMMONDIR)\\Bpl</DelphiDLLOutputPath>\r\n"
    "    <DelphiBrowsingPath>$(BDS)\\SOURCE\\VCL;$(BDS)\\source\\rtl\\common</DelphiBrowsingPath>\r\n"
    "    <CBuilderLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDS)\\lib\\$(Platform)\\psdk{C:Win32}"
    "</CBuilderLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='Win64'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;"
    "$(BDSCOMMONDIR)\\Dcp\\$(Platform);$(BDS)\\include{D:Win64}</DelphiLibraryPath>\r\n"
    "    <DelphiDLLOutputPath>$(BDSCOMMONDIR)\\Bpl\\$(Platform)</DelphiDLLOutputPath>\r\n"
    "    <CBuilderLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDS)\\lib\\$(Platform)\\psdk{C:Win64}"
    "</CBuilderLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='Win64x'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports{D:Win64x}</DelphiLibraryPath>\r\n"
    "    <CBuilderLibraryPath>$(BDSLIB)\\$(Platform)\\release{C:Win64x}</CBuilderLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='Android'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDS)\\lib\\android\\Win32compat{D:Android}"
    "</DelphiLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='OSX64'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports{D:OSX64}</DelphiLibraryPath>\r\n"
    "    <CBuilderLibraryPath>$(BDSLIB)\\$(Platform)\\release{C:OSX64}</CBuilderLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='Linux64'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports{D:Linux64}</DelphiLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <PropertyGroup Condition=\"'$(Platform)'=='iOSDevice64'\">\r\n"
    "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports{D:iOSDevice64}"
    "</DelphiLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "  <ProjectExtensions>\r\n"
    "    <Borland.Personality/>\r\n"
    "    <Borland.ProjectType/>\r\n"
    "  </ProjectExtensions>\r\n"
    "</Project>\r\n";

// Delphi 2009 and 2010 kept one group without platforms.
inline const char kRad2009Template[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
    "  <PropertyGroup>\r\n"
    "    <Win32LibraryPath>$(BDS)\\lib;$(BDS)\\Imports;$(BDS)\\Lib\\Indy10{W32}</Win32LibraryPath>\r\n"
    "    <Win32DLLOutputPath>$(BDSCOMMONDIR)\\Bpl</Win32DLLOutputPath>\r\n"
    "    <CBuilderLibraryPath>$(BDS)\\lib;$(BDS)\\lib\\obj;$(BDS)\\lib\\psdk{C32}</CBuilderLibraryPath>\r\n"
    "  </PropertyGroup>\r\n"
    "</Project>\r\n";

using Insertions = std::vector<std::pair<std::string, std::string>>;

// The template with the given insertions; every other placeholder vanishes.
inline std::string FillTemplate(std::string text, const Insertions& insertions) {
    // Pairs are applied in order. If a mark comes twice, the first pair uses up the placeholder
    // and the second finds nothing.
    for (const auto& [mark, insert] : insertions) {
        // The closing brace is part of the search text, so "D:Win64" becomes "{D:Win64}" and
        // cannot match the beginning of "{D:Win64x}".
        const std::string placeholder = "{" + mark + "}";
        // Finding the first match is enough, because each placeholder stands only once in its
        // template.
        const size_t at = text.find(placeholder);
        // The text lands directly behind the element's last entry and no separator is added, so an
        // insertion that adds a path has to bring its own leading ";". A mark the template does
        // not have is skipped silently: "W32" does nothing in the RAD Studio template.
        if (at != std::string::npos) text.replace(at, placeholder.size(), insert);
    }
    // Removes from "{" through the next "}": for "{W32}" at position 10, the brace at 14 gives 14
    // - 10 + 1 = 5 characters. The search goes on from the same position, since the following text
    // has moved up to it. Each "{" needs a "}" after it, and inserted text must not contain
    // braces, because this pass would remove them too. Macros such as "$(Platform)" use
    // parentheses and stay.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open))
        text.erase(open, text.find('}', open) - open + 1);
    // text came in by value, so the template constants stay as they are for the next call.
    return text;
}

// Marks are "D:" or "C:" and the platform name. Android, Linux64 and iOSDevice64 have no C++
// element here, so a pair marked "C:Android" has no effect. With no insertions the result is the
// IDE's own paths alone.
inline std::string RadStudioFile(const Insertions& insertions) { return FillTemplate(kRadStudioTemplate, insertions); }
// The marks in this template are "W32" for the Delphi path and "C32" for the C++ path.
inline std::string Rad2009File(const Insertions& insertions) { return FillTemplate(kRad2009Template, insertions); }

}  // namespace orvik::testing

// A registry with no keys: what the IDE model sees on a machine without any
// IDE (the checker's native program, which has no Windows registry to read).
#pragma once

#include "platform/Registry.h"

namespace orvik::checker {

class NoRegistry final : public platform::RegistryA {
public:
    long OpenKey(platform::RootKey, const String&, platform::KeyAccess, platform::RegKey&) override {
        return platform::kErrorFileNotFound;
    }
    long OpenSubKey(platform::RegKeyHandle&, const String&, platform::KeyAccess, platform::RegKey&) override {
        return platform::kErrorFileNotFound;
    }
    long CreateKey(platform::RootKey, const String&, platform::RegKey&) override { return platform::kErrorAccessDenied; }
    long CreateSubKey(platform::RegKeyHandle&, const String&, platform::RegKey&) override {
        return platform::kErrorAccessDenied;
    }
    long QueryValue(platform::RegKeyHandle&, const String&, platform::RegValue&) override {
        return platform::kErrorFileNotFound;
    }
    long EnumValue(platform::RegKeyHandle&, std::uint32_t, platform::RegNamedValue<char>&) override {
        return platform::kErrorNoMoreItems;
    }
    long EnumKey(platform::RegKeyHandle&, std::uint32_t, String&) override { return platform::kErrorNoMoreItems; }
    long SetValue(platform::RegKeyHandle&, const String&, std::uint32_t, const std::string&) override {
        return platform::kErrorAccessDenied;
    }
    long DeleteValue(platform::RegKeyHandle&, const String&) override { return platform::kErrorAccessDenied; }
    long DeleteKey(platform::RootKey, const String&) override { return platform::kErrorAccessDenied; }
    long DeleteSubKey(platform::RegKeyHandle&, const String&) override { return platform::kErrorAccessDenied; }
};

}  // namespace orvik::checker

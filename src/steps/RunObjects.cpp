#include "steps/RunObjects.h"

namespace orvik {

std::unique_ptr<TComponentInstall> MakeIdeModel(platform::Platform& platform, const SetupState& state,
                                                const IdeSelection& ide) {
    return std::make_unique<TComponentInstall>(platform, state, ide.LanguageName, ide.VersionCode, ide.LanguageText,
                                               ide.VersionGiven, &platform.shell);
}

void DesignSettingsStore(TRegistry& store) {
    store.SetCompanyName("Marrowind");
    store.SetProductName("Orvik\\Install");
}

std::string ChoicesSection(const TComponentInstall& ide, const std::string& profile) {
    // The log and the choices of each profile are its own.
    return ide.LanguageName + ide.VersionName + ProfileSuffix(profile);
}

std::unique_ptr<InstallLog> MakeInstallLog(TRegistry& store, SetupState& state, platform::FileSystem& files,
                                           const std::string& choicesSection) {
    return std::make_unique<InstallLog>(store, state, files, choicesSection);
}

namespace {

TRegistry& Designed(TRegistry& store) {
    DesignSettingsStore(store);
    return store;
}

}  // namespace

RunObjects::RunObjects(platform::Platform& platform, SetupState& state, const IdeSelection& ide,
                       const StringList& config)
    : Install(MakeIdeModel(platform, state, ide)),
      ComponentRegistry(platform),
      Log(MakeInstallLog(Designed(ComponentRegistry), state, platform.files, ChoicesSection(*Install, state.Profile))),
      Session(platform, state, *Install, ComponentRegistry, *Log, config) {}

}  // namespace orvik

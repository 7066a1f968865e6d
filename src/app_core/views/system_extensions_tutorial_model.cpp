#include "app_core/views/system_extensions_tutorial_model.h"

#include <algorithm>

#include "strings/localizable.h"

namespace tavoro::app_core {

using Model = SystemExtensionsTutorialModel;

std::vector<Model::Feature> Model::features() const {
  if (const auto* prompt = std::get_if<SystemExtensionTourAlert::InAppPrompt>(&origin))
    return prompt->features;
  return {SystemExtensionTourAlert::allFeatures.begin(), SystemExtensionTourAlert::allFeatures.end()};
}

std::string Model::name(Feature feature) {
  return feature == Feature::splitTunneling ? Localizable::ferroliteTitle() : Localizable::wireguard();
}

std::string Model::tooltip(Feature feature) {
  return feature == Feature::splitTunneling ? Localizable::sysexTutorialFeatureSt()
                                            : Localizable::sysexTutorialFeatureWg();
}

std::string Model::title() const {
  if (isFirstAppLaunch()) return Localizable::sysexTutorialTitleSetup();
  return features().empty() ? Localizable::sysexTutorialTitleEnableTavoro()
                            : Localizable::sysexTutorialTitleEnable();
}

std::string Model::subtitle() const {
  if (isFirstAppLaunch()) return Localizable::sysexTutorialSubtitleApp();
  if (features().empty()) return Localizable::sysexTutorialSubtitleFeatures();
  return needs(Feature::splitTunneling) ? Localizable::sysexTutorialSubtitleSt()
                                        : Localizable::sysexTutorialSubtitleWg();
}

std::vector<std::string> Model::steps() const {
  if (isSequoiaOrNewer)
    return {Localizable::sysexTutorialStepClickOpen(), turnOnStep(),
            Localizable::sysexTutorialStepAuthenticate()};
  return {Localizable::sysexTutorialStepClickSecurity(), Localizable::sysexTutorialStepClickAllow(),
          Localizable::sysexTutorialStepAuthenticateDetails(), turnOnStep()};
}

std::string Model::primaryButtonLabel() const {
  return isSequoiaOrNewer ? Localizable::sysexTutorialButtonOpen() : Localizable::sysexOpenSystemSettings();
}

std::string Model::secondaryButtonLabel() const {
  return isSequoiaOrNewer ? Localizable::sysexTutorialDidntWork() : Localizable::sysexTutorialNeedHelp();
}

domain::VPNLink Model::helpLink() const {
  using enum domain::VPNLink;
  if (needs(Feature::splitTunneling)) return learnMoreFerrolite;
  return isSequoiaOrNewer ? systemExtensionsInstallationHelpMacOS15 : systemExtensionsInstallationHelp;
}

bool Model::isFirstAppLaunch() const {
  return std::holds_alternative<SystemExtensionTourAlert::FirstAppLaunch>(origin);
}

bool Model::needs(Feature feature) const {
  return std::ranges::count(features(), feature) > 0;
}

std::string Model::turnOnStep() const {
  const bool saysDone = isSequoiaOrNewer && !isFirstAppLaunch();
  const bool wireguard = needs(Feature::wireguard);
  const bool splitTunneling = needs(Feature::splitTunneling);
  if (wireguard && splitTunneling)
    return saysDone ? Localizable::sysexTutorialStepTurnOnBothDone()
                    : Localizable::sysexTutorialStepTurnOnBothOk();
  if (wireguard)
    return saysDone ? Localizable::sysexTutorialStepTurnOnWgDone()
                    : Localizable::sysexTutorialStepTurnOnWgOk();
  if (splitTunneling)
    return saysDone ? Localizable::sysexTutorialStepTurnOnStDone()
                    : Localizable::sysexTutorialStepTurnOnStOk();
  return saysDone ? Localizable::sysexTutorialStepTurnOnExtensionsDone()
                  : Localizable::sysexTutorialStepTurnOnExtensionsOk();
}

}  // namespace tavoro::app_core

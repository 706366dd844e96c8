/*
 * Registers the interface's component types, one call for each, in the registry the caller passes
 * in. A component type added to the interface needs both its header and a line here. UIBase is
 * left out: it declares no component name of its own and serves only as a base.
 */
#include "game/ui/ScreenRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/ui/SaveNotice.h"
#include "game/ui/ScreensShowcase.h"
#include "game/ui/UICampaignScreen.h"
#include "game/ui/UIController.h"
#include "game/ui/UIFirstLevelHints.h"
#include "game/ui/UIIcons.h"
#include "game/ui/UILooksPanel.h"
#include "game/ui/UIOptions.h"
#include "game/ui/UIPulse.h"
#include "game/ui/UIRedWarningOffer.h"
#include "game/ui/UIReplayBanner.h"

void RegisterScreenComponents(engine::ComponentRegistry& registry) {
  // The first six screens have no header named after them above; their declarations arrive through
  // the other includes, so removing one that looks unused can break this list.
  registry.Register<UI::UIFirstScreen>();
  registry.Register<UI::UIGameplayScreen>();
  registry.Register<UI::UIWinScreen>();
  registry.Register<UI::UILoseScreen>();
  registry.Register<UI::UISettingsScreen>();
  registry.Register<UI::UIShopScreen>();
  registry.Register<UI::UIController>();
  registry.Register<UI::UIFirstLevelHints>();
  registry.Register<UI::UICampaignScreen>();
  registry.Register<UI::UILooksPanel>();
  registry.Register<UI::UIIcon>();
  registry.Register<UI::UIPulse>();
  registry.Register<UI::UIOptionSwitch>();
  registry.Register<UI::UIOptionSlider>();
  registry.Register<UI::UIRunKeyButton>();
  registry.Register<UI::UIReplayBanner>();
  registry.Register<UI::UIRedWarningOffer>();
  registry.Register<UI::ScreensShowcase>();
  registry.Register<UI::SaveNotice>();
}

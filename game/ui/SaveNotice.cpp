/*
 * Polls the save manager every frame and switches the panel only when its state differs; with no
 * manager the panel is hidden.
 */
#include "game/ui/SaveNotice.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "game/save/SaveManager.h"

namespace UI {

void SaveNotice::Reflect(engine::FieldVisitor& v) { v("_panel", _panel); }

void SaveNotice::Update() {
  engine::GameObject* panel = _panel.Get();
  if (!panel) return;
  const SaveManager* save = SaveManager::Instance();
  const bool show = save && !save->CanSave();
  if (panel->ActiveSelf() != show) panel->SetActive(show);
}

}  // namespace UI

#pragma once
// An engine with the input and interface systems, headless, in a window of the
// reference size (1080x1920) unless a test changes it, so one canvas unit is one
// pixel; and short ways to build interface trees from JSON as content does.
#include <map>
#include <string>

#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace ui_test {

class UiTest : public testing_support::EngineTest {
 protected:
  UiTest() {
    engine::RegisterUiComponents(engine->Registry());
    ui = &engine->Add<engine::ui::UiSystem>();
    input = engine->Get<engine::InputSystem>();
    ui->SetScreenSize({1080, 1920});
  }

  // Instantiates an object tree written as template JSON.
  engine::GameObject* Build(const std::string& json) {
    auto tpl = TemplateFrom("Ui/T" + std::to_string(_built++), json);
    return engine->Instantiate(*tpl);
  }
  // A screen canvas holding the given children (a JSON list's items).
  engine::GameObject* Screen(const std::string& children, const std::string& canvasFields = "") {
    return Build(R"({"name": "Canvas", "components": [{"type": "Canvas")" + canvasFields + R"(}], "children": [)" +
                 children + "]}");
  }
  // A button with a rounded image, its top-left corner at (x, y) on the canvas.
  static std::string ButtonJson(const std::string& name, float x, float y, float w = 200, float h = 100,
                                const std::string& buttonFields = "", const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " +
           std::to_string(h) + R"(]},
      {"type": "Image", "shape": "RoundedRect"},
      {"type": "Button")" +
           buttonFields + R"(}], "children": [)" + children + "]}";
  }
  template <class T>
  T* Find(const std::string& name) {
    engine::GameObject* go = engine->Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Counts the clicks of the named button from now on.
  void Count(const std::string& name) {
    auto* button = Find<engine::ui::Button>(name);
    ASSERT_NE(button, nullptr) << name;
    button->onClick.Add(this, [this, name] { ++clicks[name]; });
  }
  void Press(glm::vec2 at, engine::PointerSource source = engine::PointerSource::Mouse) {
    input->PressPointer(source, at);
    Frames(1);
  }
  void Release(glm::vec2 at, engine::PointerSource source = engine::PointerSource::Mouse) {
    input->ReleasePointer(source, at);
    Frames(1);
  }

  engine::ui::UiSystem* ui = nullptr;
  engine::InputSystem* input = nullptr;
  std::map<std::string, int> clicks;

 private:
  int _built = 0;
};

}  // namespace ui_test

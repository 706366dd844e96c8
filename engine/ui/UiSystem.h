#pragma once
// The interface's part of the frame: lays out every active canvas, turns the
// pointer into button presses and clicks, and draws the canvases over the 3D view.
//
//   step 2 (BeginFrame, after the InputSystem's): layout, then the screen pointer
//          (mouse or first touch; Space never clicks) against the hit areas, the
//          top-most pointer-catching element winning. A press remembers its button;
//          the release clicks it if it comes up over the same button. Then the
//          keyboard's and the controller's focus (FocusNavigator).
//   step 10 (AfterLateUpdate): button press feedback eases on real time.
//   step 11 (Render, after the 3D renderer's): layout again, as the frame's tweens
//          left it (one walk gives both the rects game code reads and the pictures,
//          where a pressed button is drawn scaled), then every canvas drawn: world
//          canvases far to near, then screen canvases by sort order; within a canvas
//          in hierarchy order; the focus ring, while it shows, over them all. The
//          screen is not cleared here.
//
// The layout finds each element's Canvas, RectTransform, Button, Image and Text once
// and keeps them while the element's components stay the same
// (GameObject::ComponentsStamp); only positions, sizes, switches and colours are
// read afresh every pass.
//
// Headless (no window) builds and lays out the same interface, so tests and the bot
// can find and click buttons where a player would see them; only drawing, and the
// layout of step 11 that serves it, is skipped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {
class Canvas2D;
class Engine;
class Font;
class GameObject;
class GpuCache;
class InputSystem;
class Texture;
class Window;
}  // namespace engine

namespace engine::ui {

class Button;
class Canvas;
class Image;
class RectTransform;
class Text;

// The camera world-space canvases are placed and turned toward.
struct WorldCamera {
  glm::mat4 view{1.0f};        // world to camera
  glm::mat4 projection{1.0f};  // camera to clip
};

// One element as the last layout placed it. The pointers are valid only until the
// next layout and within the frame.
struct LaidOutElement {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;  // none: the object fills its parent
  Canvas* canvas = nullptr;
  glm::mat3 toScreen{1.0f};  // element units (origin on its pivot) to window pixels
  glm::vec2 rectMin{0.0f};   // element units
  glm::vec2 size{0.0f};      // element units
  bool onScreen = false;     // false for a world canvas with no camera or behind it
};

class UiSystem final : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Interface;

  // `window`: where the canvases are drawn (its GL context current from the first
  // Render on); none in headless mode. `cache`: GL copies shared with the 3D
  // renderer; `font`: the labels' font, by default the game's (DejaVu Sans Bold).
  // It reads the pointer from the engine's input system, which it adds if missing.
  explicit UiSystem(Engine& engine, Window* window = nullptr, std::shared_ptr<GpuCache> cache = nullptr,
                    std::shared_ptr<const Font> font = nullptr);
  ~UiSystem() override;

  void BeginFrame() override;
  void AfterLateUpdate(float scaledDt, float unscaledDt) override;
  void Render() override;

  // Window pixels the layout fills: the window's own size, or in headless mode the
  // size set here (540x960, the default window, at first).
  glm::ivec2 ScreenSize() const;
  // The font file of the labels, unless a font was given, and the file of its atlas
  // baked ahead (none: baked here). With a window the font is read at once and its
  // atlas read, or baked, on another thread while the rest starts.
  void SetFontPath(std::filesystem::path path, std::filesystem::path bakedAtlas = {});
  void SetScreenSize(glm::ivec2 pixels) { _screenSize = pixels; }
  // Every text is drawn this much larger (1: as authored), but never past its rect:
  // a label that would not fit grows only as far as it fits, and never below its
  // authored size.
  void SetTextScale(float scale) { _textScale = scale > 0.f ? scale : 1.f; }
  float TextScale() const { return _textScale; }
  // Where world canvases are seen from; without a camera they are laid out but not
  // placed on screen (neither drawn nor hit).
  using CameraProvider = std::function<std::optional<WorldCamera>()>;
  void SetCamera(CameraProvider provider) { _camera = std::move(provider); }

  // Lays every canvas out now and stores the results in the RectTransforms; the
  // frame does this on its own. Elements come in drawing order.
  const std::vector<LaidOutElement>& Layout();
  // The top-most element at a window point that catches the pointer, if any.
  GameObject* ElementAt(glm::vec2 screenPoint);
  // The button a press at this point would land on: the nearest enabled Button at
  // or above the top-most catching element, if it is interactable.
  Button* ButtonAt(glm::vec2 screenPoint);
  // The button the current press began on, while the pointer is held.
  Button* PressedButton() const { return _pressed.Get(); }
  // The keyboard's and the controller's focus over the buttons.
  FocusNavigator& Focus() { return _focus; }
  const FocusNavigator& Focus() const { return _focus; }

  int DrawnElements() const { return _drawn; }  // of the last Render

 private:
  struct CanvasRoot {
    Canvas* canvas;
    glm::mat3 toScreen;
    glm::vec2 rectMin;
    glm::vec2 size;
    bool onScreen;
    float depth;  // world canvases: distance along the view; screen canvases: 0
  };
  // What the layout found on one object it visited, kept from pass to pass while the
  // object and its components are the same.
  struct Shown {
    Button* button = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
  };
  struct Parts {
    GameObject* object = nullptr;  // none: taken by the next pass
    uint64_t stamp = 0;            // the object's ComponentsStamp when it was looked at
    Canvas* canvas = nullptr;      // a nested canvas: skipped, it lays out its own tree
    Ref<RectTransform> rect;       // none: the object fills its parent
    Shown shown;
  };
  // The active and enabled canvases in creation order, into _canvases.
  const std::vector<Canvas*>& FindCanvases();
  // Lays out the rects game code reads; `forDrawing`, the elements are then placed
  // as drawn, a pressed button scaled about its centre.
  void LayoutPass(bool forDrawing = false);
  bool RootFor(Canvas& canvas, glm::vec2 screen, CanvasRoot& out) const;
  // `drawnParentToScreen`: where the parent is drawn, when that differs from where
  // it is laid out (inside a pressed button); none otherwise.
  void LayoutChildren(GameObject& parent, const glm::mat3& parentToScreen, const glm::mat3* drawnParentToScreen,
                      glm::vec2 parentMin, glm::vec2 parentSize, Canvas& canvas, bool onScreen, bool forDrawing);
  // The parts of a child the pass visits: the last pass's, if the object is the same
  // and its components are, or looked up now.
  const Parts& PartsOf(GameObject& go);
  // The Button, Image and Text of an element of the current layout, as its object
  // carries them now.
  Shown ShownBy(size_t element) const;
  bool Catches(size_t element) const;
  GameObject* HitElement(glm::vec2 point) const;  // on the current layout
  Button* HitButton(glm::vec2 point) const;
  void HandlePointer();
  void HandleFocus();
  void Press(glm::vec2 point);
  void Release(glm::vec2 point);
  void UpdateFeedback(glm::vec2 point, bool held, bool canHover);
  void LoadFont();
  void Draw();
  void DrawElement(size_t element);
  void DrawFocusRing();
  std::shared_ptr<const Texture> TextureFor(const Image& image);
  InputSystem* Input() const;

  Window* _window;
  std::shared_ptr<GpuCache> _cache;
  std::shared_ptr<const Font> _font;
  std::filesystem::path _fontPath = STAMPEDE_FONT_PATH;
  std::filesystem::path _fontAtlasPath;  // the atlas baked ahead, or none
  std::unique_ptr<Canvas2D> _canvas2d;
  bool _drawingFailed = false;  // no font: logged once, nothing drawn
  glm::ivec2 _screenSize{540, 960};
  float _textScale = 1.f;
  CameraProvider _camera;

  std::vector<LaidOutElement> _elements;  // last layout, drawing order
  std::vector<uint32_t> _elementParts;    // each element's entry in _parts
  std::vector<Canvas*> _canvases;         // scratch of FindCanvases, kept so a frame does not allocate
  std::vector<CanvasRoot> _roots;         // scratch of a layout pass
  // The objects the last pass visited, in its order (the rects among them are the ones
  // it placed), and the pass before's, which the next pass takes its parts from.
  std::vector<Parts> _parts;
  std::vector<Parts> _lastParts;
  size_t _lastPartsNext = 0;  // where the next visit is likely found in _lastParts
  // Drawing pass: graphic -> the button it shows, the last button naming it winning.
  std::vector<std::pair<const Image*, Button*>> _tinted;
  std::unordered_map<std::string, std::shared_ptr<const Texture>> _textures;

  Ref<Button> _pressed;  // the button the held press began on
  Ref<Button> _showingPressed;
  Ref<Button> _hovered;
  std::vector<Ref<Button>> _easing;  // buttons whose press feedback is still moving
  FocusNavigator _focus;
  bool _wasHeld = false;
  int _drawn = 0;
};

}  // namespace engine::ui

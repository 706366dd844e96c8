#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// Below this alpha a graphic is invisible: not drawn and not in the pointer's way.
constexpr float kClearAlpha = 0.001f;

glm::mat3 Translation(glm::vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1.0f);
  return m;
}

glm::mat3 Scaling(glm::vec2 s) {
  glm::mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}

// The same test as RectTransform::ContainsScreenPoint, but on a list entry, so it also works for
// objects that have no RectTransform.
bool Contains(const LaidOutElement& e, glm::vec2 point) {
  if (e.size.x <= 0.0f || e.size.y <= 0.0f) return false;
  if (std::abs(glm::determinant(glm::mat2(e.toScreen))) < 1e-9f) return false;  // scaled to nothing
  const glm::vec2 local = glm::vec2(glm::inverse(e.toScreen) * glm::vec3(point, 1.0f));
  const glm::vec2 high = e.rectMin + e.size;
  return local.x >= e.rectMin.x && local.y >= e.rectMin.y && local.x <= high.x && local.y <= high.y;
}

TextAlign ToCanvasAlign(HorizontalAlign a) {
  switch (a) {
    case HorizontalAlign::Left: return TextAlign::Left;
    case HorizontalAlign::Right: return TextAlign::Right;
    case HorizontalAlign::Center: break;
  }
  return TextAlign::Center;
}

// The return type needs its `engine::` because the interface's own VerticalAlign hides it in this
// namespace.
engine::VerticalAlign ToCanvasAlign(VerticalAlign a) {
  switch (a) {
    case VerticalAlign::Top: return engine::VerticalAlign::Top;
    case VerticalAlign::Bottom: return engine::VerticalAlign::Bottom;
    case VerticalAlign::Middle: break;
  }
  return engine::VerticalAlign::Middle;
}

}  // namespace

// The window may be null: layout then uses `_screenSize` and nothing is drawn. A null font is
// loaded from `_fontPath` at the first drawing.
UiSystem::UiSystem(Engine& engine, Window* window, std::shared_ptr<GpuCache> cache, std::shared_ptr<const Font> font)
    : _window(window), _cache(std::move(cache)), _font(std::move(font)) {
  engine.Add<InputSystem>();
}

// Defined here, where Canvas2D is a complete type, because the owning pointer must be able to
// delete it.
UiSystem::~UiSystem() = default;

glm::ivec2 UiSystem::ScreenSize() const { return _window ? _window->Size() : _screenSize; }

InputSystem* UiSystem::Input() const { return Engine::HasCurrent() ? Engine::Current().Get<InputSystem>() : nullptr; }

// ---------------------------------------------------------------- layout

const std::vector<LaidOutElement>& UiSystem::Layout() {
  LayoutPass();
  return _elements;
}

const std::vector<Canvas*>& UiSystem::FindCanvases() {
  _canvases.clear();
  if (!Engine::HasCurrent()) return _canvases;
  for (Canvas* canvas : Engine::Current().Components<Canvas>().Each()) _canvases.push_back(canvas);
  return _canvases;
}

void UiSystem::LayoutPass(bool forDrawing) {
  const std::vector<Canvas*>& canvases = FindCanvases();
  _elements.clear();
  _elementParts.clear();
  if (forDrawing) _tinted.clear();
  // Every rect the last pass placed is off until this pass places it again.
  std::swap(_parts, _lastParts);
  _parts.clear();
  _lastPartsNext = 0;
  for (const Parts& parts : _lastParts)
    if (RectTransform* r = parts.rect.Get()) r->_laidOut = false;

  const glm::vec2 screen(ScreenSize());
  std::vector<CanvasRoot>& roots = _roots;
  roots.clear();
  for (Canvas* canvas : canvases) {
    CanvasRoot root{};
    if (RootFor(*canvas, screen, root)) roots.push_back(root);
  }
  // World canvases lie in the scene, under the screen's interface; far ones first.
  auto before = [](const CanvasRoot& a, const CanvasRoot& b) {
    const bool aWorld = a.canvas->Mode() == RenderMode::World;
    const bool bWorld = b.canvas->Mode() == RenderMode::World;
    if (aWorld != bWorld) return aWorld;
    if (aWorld) return a.depth > b.depth;
    return a.canvas->SortOrder() < b.canvas->SortOrder();
  };
  // A stable insertion sort: a scene has a handful of canvases, and std::stable_sort
  // would allocate its buffer every pass.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
  for (const CanvasRoot& root : roots)
    LayoutChildren(root.canvas->gameObject(), root.toScreen, nullptr, root.rectMin, root.size, *root.canvas,
                   root.onScreen, forDrawing);
  _lastParts.clear();
}

const UiSystem::Parts& UiSystem::PartsOf(GameObject& go) {
  const uint64_t stamp = go.ComponentsStamp();
  // The tree is the same from pass to pass but for what was added, removed or
  // switched since, so the object is nearly always the next one of the last pass.
  for (size_t i = _lastPartsNext; i < _lastParts.size(); ++i) {
    Parts& last = _lastParts[i];
    if (last.object != &go) continue;
    if (last.stamp != stamp) break;
    _parts.push_back(std::move(last));
    last.object = nullptr;
    _lastPartsNext = i + 1;
    return _parts.back();
  }
  Parts& parts = _parts.emplace_back();
  parts.object = &go;
  parts.stamp = stamp;
  parts.canvas = go.GetComponent<Canvas>();
  if (parts.canvas) return parts;
  parts.rect.Reset(go.GetComponent<RectTransform>());
  parts.shown = {go.GetComponent<Button>(), go.GetComponent<Image>(), go.GetComponent<Text>()};
  return parts;
}

UiSystem::Shown UiSystem::ShownBy(size_t element) const {
  GameObject& go = *_elements[element].object;
  const Parts& kept = _parts[_elementParts[element]];
  if (kept.object == &go && kept.stamp == go.ComponentsStamp()) return kept.shown;
  // A component was added or destroyed since the layout (by a click's listener).
  return {go.GetComponent<Button>(), go.GetComponent<Image>(), go.GetComponent<Text>()};
}

// A world canvas with no camera, or behind it, still returns true but with `onScreen` false: its
// tree gets sizes, yet is neither drawn nor hit.
bool UiSystem::RootFor(Canvas& canvas, glm::vec2 screen, CanvasRoot& out) const {
  out.canvas = &canvas;
  out.size = canvas.Size(screen);
  out.depth = 0.0f;
  if (canvas.Mode() == RenderMode::Screen) {
    out.toScreen = Scaling(glm::vec2(canvas.ScaleFactor(screen)));
    out.rectMin = glm::vec2(0.0f);
    out.onScreen = true;
    return true;
  }
  // A world canvas is centred on its object and squared to the camera: its x axis
  // runs along the camera's right, so it faces the player from wherever it is seen.
  out.rectMin = -0.5f * out.size;
  out.toScreen = glm::mat3(1.0f);
  out.onScreen = false;
  std::optional<WorldCamera> camera = _camera ? _camera() : std::nullopt;
  if (!camera) return true;
  const glm::mat4 viewProjection = camera->projection * camera->view;
  const glm::vec3 centre = canvas.transform().Position();
  // Projects a world point to window pixels, flipping y because it points up in clip space. In a
  // 1080x1920 window, (0, 0.5) lands on (540, 480). The caller must check `w` before using the
  // result.
  auto project = [&](glm::vec3 world, float& w) {
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    w = clip.w;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
  };
  float w = 0.0f, w2 = 0.0f;
  const glm::vec2 at = project(centre, w);
  if (w <= 1e-4f) return true;  // behind the camera
  // The first row of the view matrix is the camera's right in world space; glm indexes by column,
  // hence the changing first index.
  const glm::vec3 right(camera->view[0][0], camera->view[1][0], camera->view[2][0]);
  // World length of one canvas unit: 0.01 on an object scaled by 2 gives 0.02. Only the x scale
  // counts, so the canvas keeps its proportions.
  const float unit = canvas.WorldScale() * canvas.transform().LossyScale().x;
  // Projecting a point one canvas unit to the right and measuring the gap gives the size at this
  // distance. At 0.5 pixels per unit, a canvas 400 units wide covers 200 pixels.
  const float pixelsPerUnit = glm::length(project(centre + right * unit, w2) - at);
  out.toScreen = Translation(at) * Scaling(glm::vec2(pixelsPerUnit));
  out.onScreen = true;
  // In a perspective projection w grows with distance from the camera, which is what the
  // far-to-near sort needs.
  out.depth = w;
  return true;
}

void UiSystem::LayoutChildren(GameObject& parent, const glm::mat3& parentToScreen, const glm::mat3* drawnParentToScreen,
                              glm::vec2 parentMin, glm::vec2 parentSize, Canvas& canvas, bool onScreen,
                              bool forDrawing) {
  for (Transform* child : parent.transform().Children()) {
    GameObject& go = child->gameObject();
    if (!go.ActiveSelf() || go.IsDestroyed()) continue;
    const uint32_t partsIndex = static_cast<uint32_t>(_parts.size());
    const Parts& parts = PartsOf(go);
    if (parts.canvas) continue;  // a nested canvas lays out its own tree
    RectTransform* rect = parts.rect.Get();
    Button* button = parts.shown.button;
    // An object without a RectTransform groups its children over the whole parent.
    const glm::vec2 anchorMin = rect ? rect->_anchorMin : glm::vec2(0.0f);
    const glm::vec2 anchorMax = rect ? rect->_anchorMax : glm::vec2(1.0f);
    const glm::vec2 pivot = rect ? rect->_pivot : glm::vec2(0.5f);
    const glm::vec2 offset = rect ? rect->_anchoredPosition : glm::vec2(0.0f);
    const glm::vec2 delta = rect ? rect->_sizeDelta : glm::vec2(0.0f);

    const glm::vec2 areaMin = parentMin + anchorMin * parentSize;
    const glm::vec2 areaMax = parentMin + anchorMax * parentSize;
    const glm::vec2 size = glm::max(areaMax - areaMin + delta, glm::vec2(0.0f));
    const glm::vec2 pivotPosition = areaMin + (areaMax - areaMin) * pivot + offset;
    const glm::vec2 rectMin = -pivot * size;
    const glm::mat3 local = RectLocalMatrix(pivotPosition, *child);
    const glm::mat3 toScreen = parentToScreen * local;

    // Where it is drawn, when that is not where it lies: inside or on a pressed button.
    glm::mat3 drawnToScreen;
    const glm::mat3* drawn = nullptr;
    if (forDrawing) {
      glm::mat3 drawnLocal = local;
      bool scaled = false;
      if (button && button->Enabled()) {
        const float k = button->CurrentScale();
        if (k != 1.0f) {
          const glm::vec2 centre = rectMin + 0.5f * size;
          drawnLocal = local * Translation(centre) * Scaling(glm::vec2(k)) * Translation(-centre);
          scaled = true;
        }
        if (Image* graphic = button->TargetGraphic()) {
          auto it = std::find_if(_tinted.begin(), _tinted.end(), [&](const auto& t) { return t.first == graphic; });
          if (it == _tinted.end())
            _tinted.emplace_back(graphic, button);
          else
            it->second = button;
        }
      }
      if (drawnParentToScreen || scaled) {
        drawnToScreen = (drawnParentToScreen ? *drawnParentToScreen : parentToScreen) * drawnLocal;
        drawn = &drawnToScreen;
      }
    }

    _elements.push_back({&go, rect, &canvas, drawn ? *drawn : toScreen, rectMin, size, onScreen});
    _elementParts.push_back(partsIndex);
    if (rect) {
      rect->_size = size;
      rect->_localToScreen = toScreen;
      rect->_laidOut = onScreen;
    }
    LayoutChildren(go, toScreen, drawn, rectMin, size, canvas, onScreen, forDrawing);
  }
}

// ---------------------------------------------------------------- pointer

bool UiSystem::Catches(size_t element) const {
  if (!_elements[element].onScreen) return false;
  const Shown parts = ShownBy(element);
  if (Image* image = parts.image; image && image->Enabled() && image->RaycastTarget() && image->Alpha() > kClearAlpha)
    return true;
  if (Text* text = parts.text;
      text && text->Enabled() && text->RaycastTarget() && text->Alpha() > kClearAlpha && !text->GetText().empty())
    return true;
  if (Button* button = parts.button; button && button->Enabled()) return true;
  return false;
}

GameObject* UiSystem::HitElement(glm::vec2 point) const {
  // The point's test first: it is arithmetic, and the pointer is over few elements.
  for (size_t i = _elements.size(); i-- > 0;) {
    const LaidOutElement& e = _elements[i];
    if (e.onScreen && Contains(e, point) && Catches(i)) return e.object;
  }
  return nullptr;
}

// Climbs from the element hit to the nearest enabled Button, so pressing a label or icon presses
// the button holding it. Something in front that belongs to no button returns null and thereby
// blocks the buttons behind it.
Button* UiSystem::HitButton(glm::vec2 point) const {
  GameObject* hit = HitElement(point);
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) {
    GameObject& go = t->gameObject();
    // A disabled Button passes the press up; a non-interactable one keeps it and does nothing.
    if (Button* button = go.GetComponent<Button>(); button && button->Enabled())
      return button->Interactable() ? button : nullptr;
    // Checked after the Button, so a Button on the canvas object itself still counts, while one
    // above a nested canvas does not.
    if (go.GetComponent<Canvas>()) break;
  }
  return nullptr;
}

GameObject* UiSystem::ElementAt(glm::vec2 screenPoint) {
  LayoutPass();
  return HitElement(screenPoint);
}

Button* UiSystem::ButtonAt(glm::vec2 screenPoint) {
  LayoutPass();
  return HitButton(screenPoint);
}

void UiSystem::BeginFrame() {
  LayoutPass();
  HandlePointer();
  HandleFocus();
}

void UiSystem::HandleFocus() {
  InputSystem* input = Input();
  if (!input) return;
  const auto hit = [this](glm::vec2 point) { return HitButton(point); };
  const bool wasHeld = _focus.Pressed() != nullptr;
  // The listeners may have moved, hidden or removed anything: lay out afresh.
  if (_focus.Update(input->State(), hit, glm::vec2(ScreenSize()))) LayoutPass();
  Button* held = _focus.Pressed();
  if (!held) return;
  // The south button is also the run button: with toggle to run, the press a button
  // took must not leave the crowd running.
  if (!wasHeld) input->Settings().ReleaseToggledPointer();
  if (std::find(_easing.begin(), _easing.end(), held) == _easing.end()) _easing.emplace_back(held);
}

void UiSystem::HandlePointer() {
  InputSystem* input = Input();
  if (!input) return;
  const InputState& state = input->State();
  const PressState pointer = state.ScreenPointer();  // mouse or touch: Space never clicks
  const glm::vec2 at = state.PointerPosition();
  // Comparing with last frame's state shows which end of a press this frame holds, even when both
  // ends fall within it.
  const bool wasHeld = _wasHeld;
  _wasHeld = pointer.held;
  if (!wasHeld) {
    if (pointer.down || pointer.held) {
      Press(at);
      if (!pointer.held) Release(at);  // down and up within one frame: a quick tap
    }
  } else if (pointer.up || !pointer.held) {
    Release(at);
    if (pointer.held) Press(at);  // up and down again within one frame
  }
  // A finger that has lifted is not hovering anywhere.
  UpdateFeedback(at, pointer.held, !pointer.held && state.PressedBy() != PointerSource::Touch);
}

// Pressing on empty space stores null, so sliding onto a button afterwards and letting go does not
// click it.
void UiSystem::Press(glm::vec2 point) { _pressed.Reset(HitButton(point)); }

void UiSystem::Release(glm::vec2 point) {
  Button* button = _pressed.Get();
  _pressed.Reset();
  if (!button || !button->CanClick() || HitButton(point) != button) return;
  button->onClick.Invoke();
  // The listeners may have moved, hidden or removed anything: lay out afresh.
  LayoutPass();
}

void UiSystem::UpdateFeedback(glm::vec2 point, bool held, bool canHover) {
  Button* under = HitButton(point);
  // Shown as pressed only while the pointer is over the button it went down on. Sliding off lets
  // it rise; sliding back sinks it again, since `_pressed` is kept until release.
  Button* pressed = (held && _pressed.Get() == under) ? under : nullptr;
  Button* hovered = canHover ? under : nullptr;
  if (Button* old = _showingPressed.Get(); old && old != pressed) old->_pressed = false;
  if (Button* old = _hovered.Get(); old && old != hovered) old->_hovered = false;
  _showingPressed.Reset(pressed);
  _hovered.Reset(hovered);
  if (hovered) hovered->_hovered = true;
  if (pressed) {
    pressed->_pressed = true;
    // Listed once only, because a second entry would animate it twice per frame.
    if (std::find(_easing.begin(), _easing.end(), pressed) == _easing.end()) _easing.emplace_back(pressed);
  }
}

void UiSystem::AfterLateUpdate(float scaledDt, float unscaledDt) {
  for (auto& ref : _easing)
    if (Button* b = ref.Get()) b->Animate(unscaledDt);
  std::erase_if(_easing, [](const Ref<Button>& ref) {
    Button* b = ref.Get();
    return !b || (!b->_pressed && !b->_heldByFocus && b->_pressAmount <= 0.0f);
  });
}

// ---------------------------------------------------------------- drawing

void UiSystem::Render() {
  // Headless, nothing is drawn, and the next frame lays out before anything reads the
  // rects: a rect read between frames shows the frame's start until Layout() is asked.
  if (!_window) return;
  // Code that reads rects after the frame sees them as the frame's tweens left them.
  LayoutPass(true);
  Draw();
}

void UiSystem::SetFontPath(std::filesystem::path path, std::filesystem::path bakedAtlas) {
  _fontPath = std::move(path);
  _fontAtlasPath = std::move(bakedAtlas);
  if (_window && !_font && !_drawingFailed) LoadFont();
}

void UiSystem::LoadFont() {
  _font = Font::Load(_fontPath);
  if (!_font) {
    spdlog::error("ui: the interface font '{}' cannot be read; the interface is not drawn", _fontPath.string());
    _drawingFailed = true;
    return;
  }
  _font->PrepareAtlas(_fontAtlasPath);
}

void UiSystem::Draw() {
  _drawn = 0;
  if (!_canvas2d) {
    if (_drawingFailed) return;
    if (!_font) LoadFont();
    if (!_font) return;
    _canvas2d = std::make_unique<Canvas2D>(_font, _cache);
  }
  _canvas2d->Begin(glm::vec2(ScreenSize()), _window->DrawableSize());
  for (size_t i = 0; i < _elements.size(); ++i)
    if (_elements[i].onScreen) DrawElement(i);
  DrawFocusRing();
  _canvas2d->End();
}

void UiSystem::DrawFocusRing() {
  Button* button = _focus.IsShown() ? _focus.Focused() : nullptr;
  RectTransform* ring = button ? button->FocusRing() : nullptr;
  if (!ring) return;
  auto it = std::find_if(_elements.begin(), _elements.end(),
                         [&](const LaidOutElement& e) { return e.object == &ring->gameObject(); });
  if (it == _elements.end() || !it->onScreen) return;
  const LaidOutElement& e = *it;
  const glm::vec2 axisX(e.toScreen[0]);
  const glm::vec2 axisY(e.toScreen[1]);
  const float sx = glm::length(axisX);
  const float sy = glm::length(axisY);
  if (sx < 1e-6f || sy < 1e-6f || e.size.x <= 0.0f || e.size.y <= 0.0f) return;
  const float k = std::sqrt(sx * sy);
  const glm::vec2 centre = glm::vec2(e.toScreen * glm::vec3(e.rectMin + 0.5f * e.size, 1.0f));
  const glm::vec2 pixels = e.size * glm::vec2(sx, sy);
  // Round like the button itself; a ring around a plain element is a pill.
  float radius = 0.5f * std::min(pixels.x, pixels.y);
  if (const Image* image = ring->gameObject().GetComponent<Image>(); image && image->Enabled()) {
    if (image->Shape() == ImageShape::Rect) radius = 0.0f;
    if (image->Shape() == ImageShape::RoundedRect) radius = std::min(radius, image->CornerRadius() * k);
  }
  // Canvas units: a gap that keeps the button's own border apart, then a white band
  // edged in the labels' dark outline, so it reads on bright sand and dim panels alike.
  constexpr float kGap = 14.0f, kBand = 12.0f, kEdge = 5.0f;
  const float rotation = std::atan2(axisX.y, axisX.x);
  auto outline = [&](float out, float width, glm::vec4 color) {
    const glm::vec2 size = pixels + glm::vec2(2.0f * out * k);
    UiStyle style;
    style.color = glm::vec4(color.r, color.g, color.b, 0.0f);
    style.cornerRadius = radius + out * k;
    style.borderWidth = width * k;
    style.borderColor = color;
    style.rotation = rotation;
    _canvas2d->DrawRect({centre - 0.5f * size, size}, style);
    ++_drawn;
  };
  outline(kGap + kBand + kEdge, kBand + 2.0f * kEdge, {0.10f, 0.08f, 0.12f, 0.9f});
  outline(kGap + kBand, kBand, {1.0f, 1.0f, 1.0f, 1.0f});
}

std::shared_ptr<const Texture> UiSystem::TextureFor(const Image& image) {
  if (image.CustomTexture()) return image.CustomTexture();
  if (image.TextureName().empty()) return nullptr;
  // Built on first use and then shared by all images of that name.
  auto& slot = _textures[image.TextureName()];
  if (!slot) slot = MakeBuiltInTexture(image.TextureName());
  return slot;
}

void UiSystem::DrawElement(size_t element) {
  const LaidOutElement& e = _elements[element];
  const Shown shown = ShownBy(element);
  const glm::vec2 axisX(e.toScreen[0]);
  const glm::vec2 axisY(e.toScreen[1]);
  const float sx = glm::length(axisX);
  const float sy = glm::length(axisY);
  if (sx < 1e-6f || sy < 1e-6f || e.size.x <= 0.0f || e.size.y <= 0.0f) return;
  // Canvas2D turns clockwise on screen, which is the angle of the x axis with y down.
  const float rotation = std::atan2(axisX.y, axisX.x);
  const float k = std::sqrt(sx * sy);  // for lengths that do not follow one axis
  const glm::vec2 centre = glm::vec2(e.toScreen * glm::vec3(e.rectMin + 0.5f * e.size, 1.0f));
  const glm::vec2 pixels = e.size * glm::vec2(sx, sy);
  const UiRect box{centre - 0.5f * pixels, pixels};

  if (Image* image = shown.image; image && image->Enabled()) {
    auto tinted = std::find_if(_tinted.begin(), _tinted.end(), [&](const auto& t) { return t.first == image; });
    const Button* button = tinted == _tinted.end() ? nullptr : tinted->second;
    const glm::vec4 color = image->Color() * (button ? button->CurrentTint() : glm::vec4(1.0f));
    if (color.a > kClearAlpha) {
      UiStyle style;
      style.color = color;
      style.texture = TextureFor(*image);
      if (image->CustomTexture()) style.clearUv = image->ClearUv();
      style.edgeGlow = image->EdgeGlow();
      UiRect rect = box;
      switch (image->Shape()) {
        case ImageShape::Rect: style.cornerRadius = 0.0f; break;
        case ImageShape::RoundedRect: style.cornerRadius = image->CornerRadius() * k; break;
        case ImageShape::Circle: {
          const float d = std::min(pixels.x, pixels.y);
          rect = {centre - glm::vec2(0.5f * d), glm::vec2(d)};
          style.cornerRadius = 0.5f * d;
          break;
        }
      }
      style.borderWidth = image->BorderWidth() * k;
      style.borderColor = image->BorderColor() * glm::vec4(1, 1, 1, color.a);
      style.shadowBlur = image->ShadowBlur() * k;
      // A pressed button sinks toward its shadow.
      const float sink = button ? 1.0f - 0.6f * button->PressAmount() : 1.0f;
      style.shadowOffset = image->ShadowOffset() * k * sink;
      style.shadowColor = image->ShadowColor() * glm::vec4(1, 1, 1, color.a);
      style.fillAmount = image->FillAmount();
      style.rotation = rotation;
      _canvas2d->DrawRect(rect, style);
      ++_drawn;
    }
  }

  if (Text* text = shown.text; text && text->Enabled() && !text->GetText().empty() && text->Alpha() > kClearAlpha) {
    TextStyle style;
    style.size = text->FontSize() * sy;
    if (_textScale != 1.f) {
      // Larger as far as the rect allows: what fitted as authored still fits.
      const glm::vec2 authored = _canvas2d->GetFont().Measure(text->GetText(), style.size);
      const glm::vec2 room(box.size.x, box.size.y);
      float grow = _textScale;
      if (authored.x > 0.f) grow = std::min(grow, std::max(1.f, room.x / authored.x));
      if (authored.y > 0.f) grow = std::min(grow, std::max(1.f, room.y / authored.y));
      style.size *= grow;
    }
    style.color = text->Color();
    style.align = ToCanvasAlign(text->Align());
    style.verticalAlign = ToCanvasAlign(text->VAlign());
    style.outlineWidth = text->OutlineWidth() * k;
    style.outlineColor = text->OutlineColor() * glm::vec4(1, 1, 1, text->Alpha());
    style.shadowOffset = text->ShadowOffset() * k;
    style.shadowColor = text->ShadowColor() * glm::vec4(1, 1, 1, text->Alpha());
    style.rotation = rotation;
    _canvas2d->DrawText(text->GetText(), box, style);
    ++_drawn;
  }
}

}  // namespace engine::ui

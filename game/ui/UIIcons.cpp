/*
 * Turns icon names into white pictures whose alpha is worked out from signed distance functions,
 * one sample per pixel. The kIcons table ties a name to its shape function and size, and name
 * lookups go through FindEntry. UIIcon::Awake asks SharedIcon for a texture; on a first request
 * that calls MakeIcon, which hands the texture a closure running DrawIcon. An entry with no shape
 * function skips this path and becomes an edge glow on the Image.
 */
#include "game/ui/UIIcons.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace UI {

namespace {

using glm::vec2;

// Signed distances in picture units: the picture spans -1..1 on both axes, y up.
// Negative inside. Shapes are joined with Union and cut with Cut.
float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the outer half-size with the rounding included: the box is shrunk by `radius` and then
// grown back by it, which rounds the corners. Keep `radius` no larger than the smaller half, or
// the shrunken box turns inside out. The first term measures outside points and the second inside
// ones; for a half of (0.5, 0.5) and no radius, an offset of (0.7, 0) gives q = (0.2, -0.5) and a
// distance of 0.2.
float Box(vec2 p, vec2 c, vec2 half, float radius = 0.f) {
  vec2 q = glm::abs(p - c) - half + vec2(radius);
  return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// `h` is how far along a..b the nearest point lies. Clamping it to 0..1 gives the stroke round
// ends: from (0, 0) to (1, 0), a point at (2, 0) has h cut from 2 to 1 and lies 1 - halfWidth
// away. The ends must differ, since their squared distance is the divisor.
float Segment(vec2 p, vec2 a, vec2 b, float halfWidth) {
  vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - halfWidth;
}

// The absolute value folds the inside of the circle outwards, leaving a band 2 * halfWidth thick
// centred on `r`.
float Ring(vec2 p, vec2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

// A ring cut to the angles within `halfAngle` of `direction` (radians), with round ends.
float Arc(vec2 p, vec2 c, float r, float halfWidth, float direction, float halfAngle) {
  vec2 d = p - c;
  // The remainder brings the difference into -pi..pi, so an arc facing left is not split where
  // atan2 jumps. With direction pi and a point at -3.0 the raw difference is about -6.14, which
  // wraps to 0.14 and counts as close.
  float angle = std::remainder(std::atan2(d.y, d.x) - direction, glm::two_pi<float>());
  if (std::abs(angle) <= halfAngle) return Ring(p, c, r, halfWidth);
  // Outside the span the nearest part is the end on the point's own side, chosen by the sign, and
  // the distance is taken to a round cap there.
  float end = direction + (angle > 0 ? halfAngle : -halfAngle);
  return glm::length(p - (c + r * vec2(std::cos(end), std::sin(end)))) - halfWidth;
}

// A closed polygon, its corners in order.
float Polygon(vec2 p, const std::vector<vec2>& v) {
  // Distances stay squared until the return, so one square root serves the whole polygon. The list
  // must hold at least one corner, because the first is read unconditionally.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.f;
  // `j` trails `i` and starts at the last corner, so the closing edge is covered without repeating
  // the first corner in the list.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    vec2 e = v[j] - v[i], w = p - v[i];
    vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge crossed by a horizontal ray from the point flips the sign, so an odd number of
    // crossings means inside. One case is an edge going up and the other an edge going down, so
    // the corners may run either way round. The mix of >= and < makes a corner shared by two edges
    // count once.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Union(float a, float b) { return std::min(a, b); }
// Negating `b` swaps its inside and outside, and the maximum keeps what lies in `a` but not in
// `b`. The order of arguments therefore matters, unlike in Union.
float Cut(float a, float b) { return std::max(a, -b); }

// Alternates outer and inner corners in the order Polygon needs, starting straight up. For 5
// points that is 10 corners, 36 degrees apart.
std::vector<vec2> StarCorners(vec2 c, float outer, float inner, int points) {
  std::vector<vec2> v;
  for (int i = 0; i < 2 * points; ++i) {
    float r = i % 2 == 0 ? outer : inner;
    float a = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(points);
    v.push_back(c + r * vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// ---------------------------------------------------------------- the pictures

float Speaker(vec2 p) {
  float body = Box(p, {-0.62f, 0.f}, {0.16f, 0.22f}, 0.05f);
  // The cone begins at x -0.5 while the body reaches -0.46, so the two overlap and no seam shows
  // between them.
  float cone = Polygon(p, {{-0.5f, 0.22f}, {-0.12f, 0.55f}, {-0.12f, -0.55f}, {-0.5f, -0.22f}});
  return Union(body, cone);
}

float SoundOn(vec2 p) {
  float waves = Union(Arc(p, {-0.12f, 0.f}, 0.36f, 0.07f, 0.f, 0.85f), Arc(p, {-0.12f, 0.f}, 0.66f, 0.07f, 0.f, 0.85f));
  return Union(Speaker(p), waves);
}

float SoundOff(vec2 p) {
  float cross =
      Union(Segment(p, {0.18f, 0.26f}, {0.7f, -0.26f}, 0.08f), Segment(p, {0.18f, -0.26f}, {0.7f, 0.26f}, 0.08f));
  return Union(Speaker(p), cross);
}

float Phone(vec2 p) {
  float outline = std::abs(Box(p, {0.f, 0.f}, {0.3f, 0.6f}, 0.12f)) - 0.06f;
  float button = Circle(p, {0.f, -0.44f}, 0.06f);
  return Union(outline, button);
}

// `side` is 1 or -1 and mirrors the zigzags to the right or left of the phone.
float Buzz(vec2 p, float side) {
  // Two short zigzags beside the phone.
  float d = 1e9f;
  for (float x : {0.5f, 0.72f}) {
    vec2 a{side * x, 0.3f}, b{side * (x + 0.07f), 0.1f}, c{side * x, -0.1f}, e{side * (x + 0.07f), -0.3f};
    d = Union(d, Union(Segment(p, a, b, 0.04f), Union(Segment(p, b, c, 0.04f), Segment(p, c, e, 0.04f))));
  }
  return d;
}

float VibrationOn(vec2 p) { return Union(Phone(p), Union(Buzz(p, 1.f), Buzz(p, -1.f))); }

float VibrationOff(vec2 p) {
  float slash = Segment(p, {-0.62f, 0.68f}, {0.62f, -0.68f}, 0.07f);
  // Same line as the slash but 0.1 wider on each side, which leaves a clear margin around it. The
  // gap must be cut before the slash is joined, or it would erase the slash as well.
  float gap = Segment(p, {-0.62f, 0.68f}, {0.62f, -0.68f}, 0.17f);
  return Union(Cut(Phone(p), gap), slash);
}

float Gear(vec2 p) {
  float d = Circle(p, {0.f, 0.f}, 0.58f);
  for (int i = 0; i < 8; ++i) {
    float a = glm::two_pi<float>() * static_cast<float>(i) / 8.f;
    vec2 axis{std::cos(a), std::sin(a)};
    // Turning the point instead of the box lets one upright Box serve all eight teeth. Each spans
    // 0.5 to 0.86 from the centre, so its root is buried in the disc of radius 0.58.
    vec2 q{glm::dot(p, axis), glm::dot(p, vec2(-axis.y, axis.x))};  // p turned onto the tooth's axis
    d = Union(d, Box(q, {0.68f, 0.f}, {0.18f, 0.13f}, 0.04f));
  }
  // The hole is cut last, after the teeth have been joined.
  return Cut(d, Circle(p, {0.f, 0.f}, 0.26f));
}

float Person(vec2 p) {
  float head = Circle(p, {0.f, 0.42f}, 0.3f);
  float body = Box(p, {0.f, -0.46f}, {0.5f, 0.4f}, 0.3f);
  return Union(head, Cut(body, Box(p, {0.f, -1.f}, {1.f, 0.14f})));
}

float Clock(vec2 p) {
  float hands = Union(Segment(p, {0.f, 0.f}, {0.f, 0.48f}, 0.08f), Segment(p, {0.f, 0.f}, {0.34f, -0.12f}, 0.08f));
  return Union(Ring(p, {0.f, 0.f}, 0.78f, 0.1f), hands);
}

// Subtracting a constant from a distance grows the shape by that much and rounds its outer
// corners, here by 0.03. Play, Flag, Crown and Party use the same step.
float Star(vec2 p) { return Polygon(p, StarCorners({0.f, -0.04f}, 0.9f, 0.38f, 5)) - 0.03f; }

float Trophy(vec2 p) {
  float bowl = Union(Box(p, {0.f, 0.42f}, {0.5f, 0.3f}, 0.04f), Circle(p, {0.f, 0.18f}, 0.5f));
  bowl = Cut(bowl, Box(p, {0.f, 0.99f}, {1.f, 0.27f}));  // a flat brim
  float handles = Union(Arc(p, {-0.5f, 0.38f}, 0.22f, 0.065f, glm::pi<float>(), 1.9f),
                        Arc(p, {0.5f, 0.38f}, 0.22f, 0.065f, 0.f, 1.9f));
  float stem = Polygon(p, {{-0.1f, -0.3f}, {0.1f, -0.3f}, {0.16f, -0.62f}, {-0.16f, -0.62f}});
  float base = Union(Box(p, {0.f, -0.7f}, {0.34f, 0.08f}, 0.03f), Box(p, {0.f, -0.86f}, {0.46f, 0.09f}, 0.04f));
  float star = Polygon(p, StarCorners({0.f, 0.3f}, 0.24f, 0.1f, 5));
  // The star is cut from the finished cup, so it shows as a hole through which the background is
  // seen.
  return Cut(Union(Union(bowl, handles), Union(stem, base)), star);
}

float Cross(vec2 p) {
  return Union(Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.17f),
               Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.17f));
}

float Retry(vec2 p) {
  // Most of a circle, open at the upper right, turning counter-clockwise into an
  // arrowhead across its end at 30 degrees.
  float arc = Arc(p, {0.f, 0.f}, 0.55f, 0.12f, glm::radians(245.f), glm::radians(145.f));
  // The arc ends at about (0.48, 0.28), the middle of the edge between the first and last corners,
  // so the head sits squarely across the stroke. A change to the arc's radius or angles means
  // moving these corners too.
  float head = Polygon(p, {{0.69f, 0.40f}, {0.31f, 0.54f}, {0.26f, 0.15f}});
  return Union(arc, head);
}

float Play(vec2 p) { return Polygon(p, {{-0.42f, 0.62f}, {0.62f, 0.f}, {-0.42f, -0.62f}}) - 0.08f; }

float Hand(vec2 p) {
  float palm = Box(p, {0.02f, -0.3f}, {0.36f, 0.36f}, 0.16f);
  // Far outside everything, so the first Union simply takes the first finger.
  float fingers = 1e9f;
  const std::array<float, 4> tops{0.62f, 0.78f, 0.74f, 0.56f};
  for (int i = 0; i < 4; ++i) {
    // Fingers stand 0.19 apart and are 0.17 wide, which leaves a thin gap of 0.02 between
    // neighbours. Their lower ends at -0.1 lie inside the palm, whose top is at 0.06.
    float x = -0.27f + 0.19f * static_cast<float>(i);
    fingers = Union(fingers, Segment(p, {x, -0.1f}, {x, tops[static_cast<size_t>(i)]}, 0.085f));
  }
  float thumb = Segment(p, {-0.3f, -0.34f}, {-0.62f, 0.02f}, 0.09f);
  return Union(palm, Union(fingers, thumb));
}

float Walker(vec2 p) {
  float head = Circle(p, {0.08f, 0.66f}, 0.17f);
  float torso = Segment(p, {0.04f, 0.4f}, {-0.06f, -0.08f}, 0.12f);
  float arms =
      Union(Segment(p, {0.02f, 0.32f}, {0.38f, 0.06f}, 0.07f), Segment(p, {0.02f, 0.32f}, {-0.34f, 0.1f}, 0.07f));
  float legs = Union(
      Union(Segment(p, {-0.06f, -0.08f}, {0.26f, -0.42f}, 0.08f), Segment(p, {0.26f, -0.42f}, {0.3f, -0.82f}, 0.08f)),
      Union(Segment(p, {-0.06f, -0.08f}, {-0.26f, -0.46f}, 0.08f),
            Segment(p, {-0.26f, -0.46f}, {-0.52f, -0.74f}, 0.08f)));
  return Union(Union(head, torso), Union(arms, legs));
}

float Flag(vec2 p) {
  float pole = Segment(p, {-0.52f, -0.86f}, {-0.52f, 0.8f}, 0.07f);
  float cloth = Polygon(p, {{-0.46f, 0.8f}, {0.66f, 0.52f}, {-0.46f, 0.2f}}) - 0.04f;
  return Union(pole, cloth);
}

// A hand whose forefinger presses on a spot, with a ring where it presses: "hold here".
float Press(vec2 p) {
  float finger = Segment(p, {-0.08f, -0.1f}, {-0.08f, 0.52f}, 0.12f);
  float palm = Box(p, {0.1f, -0.5f}, {0.36f, 0.34f}, 0.2f);
  float knuckles = Union(Circle(p, {0.18f, -0.12f}, 0.13f), Circle(p, {0.4f, -0.2f}, 0.12f));
  float thumb = Segment(p, {-0.2f, -0.52f}, {-0.5f, -0.2f}, 0.1f);
  float hand = Union(Union(finger, palm), Union(knuckles, thumb));
  // The lower circle bites away the part of the ring nearest the palm, leaving it open where the
  // finger comes up.
  float ring = Cut(Ring(p, {-0.08f, 0.58f}, 0.3f, 0.05f), Circle(p, {-0.08f, 0.2f}, 0.3f));
  return Union(hand, ring);
}

float Check(vec2 p) {
  return Union(Segment(p, {-0.58f, 0.02f}, {-0.18f, -0.4f}, 0.14f), Segment(p, {-0.18f, -0.4f}, {0.6f, 0.46f}, 0.14f));
}

// The hats of the shop, as the crowd wears them.
float Cap(vec2 p) {
  // The box's top edge is at -0.18, level with the circle's centre, so exactly the upper half
  // remains as the dome.
  float dome = Cut(Circle(p, {-0.1f, -0.18f}, 0.56f), Box(p, {0.f, -1.f}, {1.f, 0.82f}));
  float brim = Box(p, {0.34f, -0.26f}, {0.52f, 0.09f}, 0.06f);
  return Union(dome, brim);
}

float Crown(vec2 p) {
  float band = Polygon(p, {{-0.72f, -0.48f},
                           {0.72f, -0.48f},
                           {0.72f, 0.42f},
                           {0.36f, 0.02f},
                           {0.f, 0.56f},
                           {-0.36f, 0.02f},
                           {-0.72f, 0.42f}}) -
               0.04f;
  float jewels =
      Union(Circle(p, {-0.72f, 0.5f}, 0.1f), Union(Circle(p, {0.f, 0.64f}, 0.1f), Circle(p, {0.72f, 0.5f}, 0.1f)));
  return Union(band, jewels);
}

float TopHat(vec2 p) {
  float crown = Box(p, {0.f, 0.16f}, {0.4f, 0.5f}, 0.05f);
  float brim = Box(p, {0.f, -0.42f}, {0.74f, 0.09f}, 0.08f);
  return Union(crown, brim);
}

float Party(vec2 p) {
  float cone = Polygon(p, {{0.f, 0.62f}, {0.5f, -0.74f}, {-0.5f, -0.74f}}) - 0.04f;
  return Union(cone, Circle(p, {0.f, 0.68f}, 0.16f));
}

// A shape drawn into a picture; without one (the screen's frame) the Image draws an
// edge glow from its formula and there is no picture.
struct Entry {
  // A view, so it has to refer to text that outlives the table; the string literals below do.
  std::string_view name;
  // Null marks a name that is valid but has no picture.
  float (*shape)(vec2);
  int size;
};

constexpr int kSmall = 128;
constexpr int kLarge = 256;

// The count must match the rows: too many rows do not compile, and too few leave blank entries
// that FindEntry would still scan.
const std::array<Entry, 22> kIcons{{
    {"SoundOn", SoundOn, kSmall},
    {"SoundOff", SoundOff, kSmall},
    {"VibrationOn", VibrationOn, kSmall},
    {"VibrationOff", VibrationOff, kSmall},
    {"Gear", Gear, kSmall},
    {"Person", Person, kSmall},
    {"Clock", Clock, kSmall},
    {"Star", Star, kSmall},
    {"Trophy", Trophy, kLarge},
    {"Cross", Cross, kLarge},
    {"Retry", Retry, kSmall},
    {"Play", Play, kSmall},
    {"Hand", Hand, kSmall},
    {"Walker", Walker, kSmall},
    {"Flag", Flag, kSmall},
    {"Press", Press, kSmall},
    {"Check", Check, kSmall},
    {"Cap", Cap, kSmall},
    {"Crown", Crown, kSmall},
    {"TopHat", TopHat, kSmall},
    {"Party", Party, kSmall},
    {"Vignette", nullptr, 0},
}};

// The pointer refers to the constant table and stays valid for the program's run, which the
// closure in MakeIcon relies on.
const Entry* FindEntry(std::string_view name) {
  for (const Entry& e : kIcons)
    if (e.name == name) return &e;
  return nullptr;
}

// Clamped before scaling so the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

bool IsIconName(std::string_view name) { return FindEntry(name) != nullptr; }

// Gives 0 both for an unknown name and for the frame, a size MakeIcon refuses.
int IconSize(std::string_view name) {
  const Entry* e = FindEntry(name);
  return e ? e->size : 0;
}

namespace {

// Expects an entry with a shape function, which MakeIcon checks before the closure is built.
engine::Image DrawIcon(const Entry* entry, int size) {
  engine::Image image(size, size, {255, 255, 255, 0});
  const float pixel = 2.f / static_cast<float>(size);  // picture units per pixel
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, which keeps the picture symmetrical: at size 128 the first and
      // last columns fall at -0.992 and 0.992.
      vec2 uv{(static_cast<float>(x) + 0.5f) / static_cast<float>(size),
              (static_cast<float>(y) + 0.5f) / static_cast<float>(size)};
      // Rows count downwards while the shapes have y up, hence the flipped sign for y.
      vec2 p{uv.x * 2.f - 1.f, 1.f - uv.y * 2.f};
      // One pixel of soft edge keeps the shapes smooth at any size they are drawn.
      const float alpha = std::clamp(0.5f - entry->shape(p) / pixel, 0.f, 1.f);
      // A pixel centre right on an outline has alpha 0.5, and one half a pixel or more inside has
      // 1. Colour stays white everywhere, so the shape lives in alpha alone.
      image.Set(x, y, {255, 255, 255, ToByte(alpha)});
    }
  }
  return image;
}

}  // namespace

std::shared_ptr<const engine::Texture> MakeIcon(std::string_view name, int size) {
  const Entry* entry = FindEntry(name);
  // The closure captures the entry rather than the name, so it does not depend on how long the
  // caller's string lives.
  if (!entry || !entry->shape || size < 2) return nullptr;
  // The CPU keeps no copy of the picture once it is uploaded, and the GPU its alpha alone.
  return std::make_shared<const engine::Texture>([entry, size] { return DrawIcon(entry, size); },
                                                 engine::Texture::Filter::Linear, engine::Texture::Format::WhiteAlpha);
}

std::shared_ptr<const engine::Texture> SharedIcon(std::string_view name) {
  // A few small, never-changing pictures: made on first use, kept for the program's run,
  // so a level that loads again does not draw them again.
  static std::map<std::string, std::shared_ptr<const engine::Texture>, std::less<>> made;
  // The transparent comparator lets the view be looked up without building a string; one is made
  // only when a new picture is stored.
  if (auto it = made.find(name); it != made.end()) return it->second;
  auto texture = MakeIcon(name, IconSize(name));
  // A null result is not stored, so a name without a picture is looked up afresh on each call.
  if (texture) made.emplace(std::string(name), texture);
  return texture;
}

void UIIcon::Reflect(engine::FieldVisitor& v) {
  v("icon", _icon)("hidden", _hidden);
  // Checked after the visit above, because that is what gives `_icon` its value when fields are
  // loaded.
  if (!IsIconName(_icon)) v.Fail("icon", "unknown picture '" + _icon + "'");
}

void UIIcon::Awake() {
  auto* image = gameObject().GetComponent<engine::ui::Image>();
  if (!image) {
    spdlog::error("ui: UIIcon '{}' on '{}' has no Image to show it", _icon, gameObject().Name());
    return;
  }
  // The frame is recognised by its missing shape and must be handled before SharedIcon, which
  // would return null for it.
  if (const Entry* entry = FindEntry(_icon); entry && !entry->shape)
    image->SetEdgeGlow(kScreenFrameGlow);  // the screen's frame: no picture to read
  else
    image->SetTexture(SharedIcon(_icon));
  // Comes after the picture is set, so whatever enables the Image later finds it ready to show.
  if (_hidden) image->SetEnabled(false);
}

}  // namespace UI

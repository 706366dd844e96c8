// Draws the game's icon: the same few flat shapes written as a scalable SVG and
// rasterised (4x4 samples per pixel) into PNGs of the sizes the desktop asks for.
//
//   stampede_icon --id ID --out DIR
//   -> DIR/scalable/apps/ID.svg, DIR/<n>x<n>/apps/ID.png for n in 16 ... 512
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>
#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

// Describes the icon once, as a list of coloured shapes in a 512-unit square, and turns that list
// into both an SVG and a set of PNGs. IconShapes builds the list; Svg writes each shape as an
// element, while Rasterise tests sample points against it with the Inside overloads. List order is
// paint order in both outputs, so moving a shape changes what covers what. main writes the SVG
// first, then one PNG per entry in Sizes, and stops at the first file that fails.
constexpr float Canvas = 512.f;  // the shapes' own units, the SVG's view box
constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

struct Color {
  float r, g, b, a = 1.f;
};
struct RoundRect {
  float x, y, w, h, radius;
};
struct Circle {
  float cx, cy, r;
};
struct Polygon {
  std::vector<glm::vec2> points;
};
struct Shape {
  std::variant<RoundRect, Circle, Polygon> form;
  Color color;
};

// Sky over sand, a track running to the horizon, the light on red and three runners
// of the crowd frozen in the middle of it.
std::vector<Shape> IconShapes() {
  const Color sky{0.49f, 0.80f, 0.94f}, sand{0.95f, 0.82f, 0.58f}, track{0.99f, 0.92f, 0.78f};
  const Color housing{0.17f, 0.14f, 0.25f}, red{1.f, 0.27f, 0.27f}, greenOff{0.18f, 0.40f, 0.27f};
  const Color teal{0.10f, 0.62f, 0.60f}, white{1.f, 1.f, 1.f}, shadow{0.f, 0.f, 0.f, 0.18f};
  // The sand takes two rectangles: the rounded one follows the icon's bottom corners, and the
  // square one, with the same top edge, fills its rounded upper corners so the horizon runs
  // straight across. It reaches down to 370, past the end of those corners at 346.
  std::vector<Shape> s = {
      {RoundRect{16, 16, 480, 480, 96}, sky},
      {RoundRect{16, 250, 480, 246, 96}, sand},
      {RoundRect{16, 250, 480, 120, 0}, sand},
      {Polygon{{{232, 250}, {280, 250}, {372, 496}, {140, 496}}}, track},
      {RoundRect{330, 44, 128, 236, 44}, housing},
      {Circle{394, 112, 46}, red},
      {Circle{394, 212, 40}, greenOff},
  };
  // Runners: body, head, two eyes; the front one largest.
  struct Runner {
    float x, y, scale;
  };
  // The two smaller runners come first so that the front one is painted over them. The position is
  // a point just above the body: for the last runner, at (214, 368), the body spans y 374 to 470
  // and the head is centred at y 340.
  for (Runner r : {Runner{132, 318, 0.8f}, Runner{300, 322, 0.8f}, Runner{214, 368, 1.f}}) {
    const float k = r.scale;
    s.push_back({RoundRect{r.x - 54 * k, r.y + 88 * k, 108 * k, 28 * k, 14 * k}, shadow});
    s.push_back({RoundRect{r.x - 40 * k, r.y + 6 * k, 80 * k, 96 * k, 28 * k}, teal});
    s.push_back({RoundRect{r.x - 40 * k, r.y + 44 * k, 80 * k, 16 * k, 0}, white});
    s.push_back({Circle{r.x, r.y - 28 * k, 44 * k}, teal});
    s.push_back({Circle{r.x - 16 * k, r.y - 34 * k, 9 * k}, white});
    s.push_back({Circle{r.x + 16 * k, r.y - 34 * k, 9 * k}, white});
  }
  return s;
}

bool Inside(const RoundRect& q, glm::vec2 p) {
  const glm::vec2 half(q.w / 2, q.h / 2);
  // Measures from an inner rectangle shrunk by the radius, so the rounded outline is the set of
  // points exactly `radius` away. For the sky, the half size is 240 and the inner half 144: the
  // corner (16, 16) gives d = (96, 96), a distance of about 136, and is outside; the middle of the
  // left edge gives 96 and is inside.
  const glm::vec2 d = glm::abs(p - glm::vec2(q.x, q.y) - half) - (half - glm::vec2(q.radius));
  const float outside = glm::length(glm::max(d, glm::vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f);
  return outside <= q.radius;
}
bool Inside(const Circle& c, glm::vec2 p) { return glm::distance(p, glm::vec2(c.cx, c.cy)) <= c.r; }
// Counts the edges crossed by a ray going right from the point; an odd number means inside. On the
// track at y 373 the sides lie at x 186 and 326, so x 256 crosses only the right one.
bool Inside(const Polygon& poly, glm::vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.points.size() - 1; i < poly.points.size(); j = i++) {
    const glm::vec2 a = poly.points[i], b = poly.points[j];
    // The first test passes only when the ends lie on different sides of p.y, so horizontal edges
    // are skipped and the division never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

engine::Image Rasterise(const std::vector<Shape>& shapes, int size) {
  constexpr int Samples = 4;
  engine::Image image(size, size);
  // Shape units per pixel: 32 at size 16, where the samples of a pixel lie 8 units apart and the
  // first is at 4.
  const float unit = Canvas / static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      glm::vec4 sum(0.f);  // premultiplied
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          const glm::vec2 p((x + (sx + 0.5f) / Samples) * unit, (y + (sy + 0.5f) / Samples) * unit);
          glm::vec4 c(0.f);
          for (const Shape& shape : shapes) {
            if (!std::visit([&](const auto& f) { return Inside(f, p); }, shape.form)) continue;
            const float a = shape.color.a;
            // Paints the shape over what is already there. The shadow's 0.18 over an opaque colour
            // keeps 0.82 of that colour, and the alpha stays 0.18 + 0.82 = 1.
            c = glm::vec4(glm::vec3(shape.color.r, shape.color.g, shape.color.b) * a, a) + c * (1.f - a);
          }
          sum += c;
        }
      sum /= static_cast<float>(Samples * Samples);
      const float a = sum.a;
      // Back to straight colour for the image. A pixel half covered by one shape averages to half
      // its colour at alpha 0.5, and dividing restores the full colour, so edges do not darken; a
      // fully clear pixel has nothing to divide by.
      const glm::vec3 rgb = a > 0.f ? glm::vec3(sum) / a : glm::vec3(0.f);
      auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
      image.Set(x, y, {byte(rgb.r), byte(rgb.g), byte(rgb.b), byte(a)});
    }
  return image;
}

std::string SvgColor(const Color& c) {
  char text[96];
  // Channels are expected in 0 to 1: the red light becomes #ff4545. Opacity is written only below
  // 1, cut to four characters, so 0.18 prints as "0.18". The temporary string behind c_str() lives
  // until the snprintf call is done.
  std::snprintf(text, sizeof text, "fill=\"#%02x%02x%02x\"%s", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)),
                c.a < 1.f ? (" fill-opacity=\"" + std::to_string(c.a).substr(0, 4) + "\"").c_str() : "");
  return text;
}

std::string Svg(const std::vector<Shape>& shapes) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n";
  // %g leaves out trailing zeros, so 16 is written as "16" and not "16.000000".
  auto n = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  for (const Shape& shape : shapes) {
    const std::string fill = SvgColor(shape.color);
    if (const auto* q = std::get_if<RoundRect>(&shape.form))
      out += "  <rect x=\"" + n(q->x) + "\" y=\"" + n(q->y) + "\" width=\"" + n(q->w) + "\" height=\"" + n(q->h) +
             "\" rx=\"" + n(q->radius) + "\" " + fill + "/>\n";
    else if (const auto* c = std::get_if<Circle>(&shape.form))
      out += "  <circle cx=\"" + n(c->cx) + "\" cy=\"" + n(c->cy) + "\" r=\"" + n(c->r) + "\" " + fill + "/>\n";
    else if (const auto* poly = std::get_if<Polygon>(&shape.form)) {
      out += "  <polygon points=\"";
      for (glm::vec2 p : poly->points) out += n(p.x) + "," + n(p.y) + " ";
      // The last point left a space at the end; it becomes the closing quote of the attribute.
      out.back() = '"';
      out += " " + fill + "/>\n";
    }
  }
  return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the game's icon as an SVG and as PNGs from 16 to 512 pixels."};
  std::string id;
  fs::path out;
  app.add_option("--id", id, "the application id the files are named after")->required();
  app.add_option("--out", out, "the hicolor theme folder to fill")->required();
  CLI11_PARSE(app, argc, argv);

  const std::vector<Shape> shapes = IconShapes();
  // Not checked after the calls: if a folder could not be made, writing the file into it fails and
  // that is what gets reported.
  std::error_code ec;
  fs::create_directories(out / "scalable" / "apps", ec);
  std::ofstream svg(out / "scalable" / "apps" / (id + ".svg"), std::ios::binary);
  svg << Svg(shapes);
  // Closed before the check so that a failure while flushing the last bytes also shows in the
  // stream's state.
  svg.close();
  if (!svg) {
    std::fprintf(stderr, "stampede_icon: cannot write the SVG below %s\n", out.string().c_str());
    return 3;
  }
  for (int size : Sizes) {
    const fs::path folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder, ec);
    // A failed PNG ends the run with the same code as a failed SVG; files already written stay in
    // place.
    if (!Rasterise(shapes, size).WritePng(folder / (id + ".png"))) return 3;
  }
  return 0;
}

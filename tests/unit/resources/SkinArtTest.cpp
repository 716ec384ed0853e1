// The skin as the player sees it: the generated pictures composed in the window's paint order,
// for every expansion picture, overlay, frame and mode, and every text the window draws over
// them read against what lies under it (WCAG contrast); the art generator's frames and panels
// against what it declares (art.txt); the splash captions against the splash behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/FakePorts.h"
#include "ui/ResourceIds.h"
#include "ui/controls/PngDecoder.h"
#include "ui/main_window/MainWindowLayout.h"

namespace vlm {
namespace {

using ui::DecodePng;
using ui::PngError;
using ui::PngImage;

std::filesystem::path ArtDir() { return std::filesystem::path(test::BinaryDir()) / "resources" / "vlm_art"; }

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb FromHex(const std::string& hex) {  // "#rrggbb"
  const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
  return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
}
Rgb FromColorRef(uint32_t c) { return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)}; }

double Channel(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Rgb& c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }
double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const PngImage& Picture(const std::string& name) {
  static std::map<std::string, std::unique_ptr<PngImage>> cache;
  auto& slot = cache[name];
  if (!slot) {
    slot = std::make_unique<PngImage>();
    std::ifstream f(ArtDir() / (name + ".png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(DecodePng(bytes.data(), bytes.size(), *slot), PngError::None) << name;
  }
  return *slot;
}
const PngImage& Picture(int id) { return Picture(std::to_string(id)); }

// An opaque RGB canvas; pictures are laid over it with their alpha, as the window paints them.
struct Canvas {
  int w, h;
  std::vector<Rgb> px;
  Canvas(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  void Draw(const PngImage& img, int x0, int y0) {
    for (uint32_t y = 0; y < img.height; ++y)
      for (uint32_t x = 0; x < img.width; ++x) {
        const int cx = x0 + static_cast<int>(x), cy = y0 + static_cast<int>(y);
        if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
        const uint8_t* p = &img.bgra[(static_cast<size_t>(y) * img.width + x) * 4];
        const int a = p[3];
        Rgb& d = At(cx, cy);
        d.r = (p[2] * a + d.r * (255 - a) + 127) / 255;
        d.g = (p[1] * a + d.g * (255 - a) + 127) / 255;
        d.b = (p[0] * a + d.b * (255 - a) + 127) / 255;
      }
  }
  // The 5th-percentile contrast of a text colour against the pixels of [left, right) x [top, bottom).
  double LowContrast(const ui::Rect& r, const Rgb& text) {
    std::vector<double> c;
    for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) c.push_back(Contrast(text, At(x, y)));
    if (c.empty()) return 0;
    std::sort(c.begin(), c.end());
    return c[c.size() / 20];
  }
};

Canvas FromPicture(const PngImage& img) {
  Canvas c(static_cast<int>(img.width), static_cast<int>(img.height), {0, 0, 0});
  c.Draw(img, 0, 0);
  return c;
}

// The window behind its controls at 96 DPI, as PaintMainWindow draws it.
Canvas PaintWindow(const PaintState& s) {
  Canvas c(800, 600, FromHex("#322205"));
  std::map<int, std::pair<int, int>> at;
  for (const SkinImage& i : SkinImages()) at[i.resource] = {i.x, i.y};
  for (int id : PaintOrder(s)) {
    const bool expansion = id == s.expansion.picture || id == s.expansion.overlay;
    const auto pos = expansion ? std::make_pair(4, 28) : at.at(id);
    c.Draw(Picture(id), pos.first, pos.second);
  }
  return c;
}

constexpr double kMinContrast = 4.5;

// Sizes the template gives the texts whose far edges the layout leaves free (96 DPI pixels, as
// the window has them under the test prefix's font).
constexpr int kTitleHeight96 = 15;
constexpr int kVersionWidth96 = 224, kVersionHeight96 = 15;
constexpr int kStatusHeight96 = 16;
constexpr int kStatus1Width96 = 400, kStatus2Width96 = 220, kStatus4Width96 = 160;

// Where the window's texts sit at 96 DPI (control rectangles, design units), with their colours
// (Part of the layout table: the title is black, the notice yellow, the others the coloured
// static's default white) and the modes that show them. The rectangles are those the dialog gets
// from its template and the layout (the Wine layout test reads the same ones from the window).
struct TextArea {
  const char* what;
  ui::Rect rect;
  uint32_t color;  // COLORREF
  std::vector<int> modes;
  bool needsNotice = false;       // drawn only with the notice's background
  bool needsMaintenance = false;  // the maintenance panel
};

const std::vector<TextArea>& TextAreas() {
  static const std::vector<TextArea> areas = {
      {"title", {10, 4, kTitleRight, 4 + kTitleHeight96}, 0x000000, {0, 1, 2, 3}},
      {"version", {639 - kVersionWidth96, 199, 639, 199 + kVersionHeight96}, 0xFFFFFF, {0, 1, 2, 3}},
      {"status 1", {97, 358, 97 + kStatus1Width96, 358 + kStatusHeight96}, 0xFFFFFF, {1}},
      {"status 2", {557 - kStatus2Width96, 456 - kStatusHeight96, 557, 456}, 0xFFFFFF, {1}},
      {"status 3", {107, 406, 147, 424}, 0xFFFFFF, {1}},
      {"status 4", {159, 437, 159 + kStatus4Width96, 437 + kStatusHeight96}, 0xFFFFFF, {1}},
      {"notice", {311, 380, 311 + 310, 380 + 56}, 0x00FFFF, {2, 3}, true},
      {"maintenance", {64, 90, 334, 190}, 0xFFFFFF, {1, 3}, false, true},
  };
  return areas;
}

std::string Describe(const PaintState& s) {
  std::ostringstream o;
  o << "mode " << s.mode << ", picture " << s.expansion.picture << ", overlay " << s.expansion.overlay
    << (s.maintenanceShown ? ", maintenance" : "") << (s.noticeVisible ? ", notice" : "")
    << (s.loginBrowserVisible ? ", login page" : "");
  return o.str();
}

// Every expansion's pictures (and no expansion), with and without the maintenance panel, in every
// mode, with and without the notice and the login page where the mode has them.
std::vector<PaintState> AllStates() {
  std::vector<ExpansionPictures> pictures;
  for (const char* folder : {"", "Ex2000", "Ex3000", "Ex4000", "Ex5000", "Ex6000", "Ex7000"})
    pictures.push_back(ChooseExpansionPictures(
        [&](const std::string& f) { return *folder && f.find(std::string(folder) + "/") != std::string::npos; }));
  std::vector<PaintState> out;
  for (const ExpansionPictures& e : pictures)
    for (bool maintenance : {false, true})
      for (int mode : {0, 1, 2, 3})
        for (bool notice : {false, true})
          for (bool login : {false, true}) {
            PaintState s;
            s.mode = mode;
            s.expansion = e;
            s.maintenanceShown = maintenance;
            s.noticeVisible = notice;
            s.loginBrowserVisible = login;
            out.push_back(s);
          }
  return out;
}

TEST(SkinArt, EveryWindowTextReadsAgainstTheArtUnderIt) {
  int checked = 0;
  // Each picture the window can paint, once per mode and maintenance panel (the texts shown).
  std::vector<std::tuple<std::vector<int>, bool, int>> seen;
  for (const PaintState& s : AllStates()) {
    const std::vector<int> order = PaintOrder(s);
    const auto key = std::make_tuple(order, s.maintenanceShown, s.mode);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    Canvas window = PaintWindow(s);
    const bool noticeShown =
        std::find(order.begin(), order.end(), static_cast<int>(IDP_NOTICE_BACKGROUND)) != order.end();
    for (const TextArea& t : TextAreas()) {
      if (std::find(t.modes.begin(), t.modes.end(), s.mode) == t.modes.end()) continue;
      if (t.needsNotice && !noticeShown) continue;
      if (t.needsMaintenance && !s.maintenanceShown) continue;
      const double c = window.LowContrast(t.rect, FromColorRef(t.color));
      EXPECT_GE(c, kMinContrast) << t.what << " with " << Describe(s);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(SkinArt, PlayerRowsReadOnTheirBackgroundAndSelection) {
  // A row at 96 DPI: 192 x 18 on the list's background colour; the selected row has the
  // selection picture under it. The text starts after the icon (8 + 14 + 2) one pixel below the
  // icon's offset (3), 12 pixels high, and runs to the marker (20 wide) at the right edge.
  const Rgb white = FromColorRef(0xFFFFFF);
  const ui::Rect text{24, 4, 192 - 20, 16};
  for (bool selected : {false, true}) {
    Canvas row(192, 18, FromColorRef(0x151E2B));
    if (selected) row.Draw(Picture(IDP_LIST_SELECTION), 0, 0);
    EXPECT_GE(row.LowContrast(text, white), kMinContrast) << (selected ? "selected row" : "row");
  }
}

struct Declaration {
  std::string kind, picture;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  std::vector<std::string> colors;
};

std::vector<Declaration> Declarations() {
  std::ifstream f(ArtDir() / "art.txt");
  EXPECT_TRUE(f.good()) << "no art.txt";
  std::vector<Declaration> out;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Declaration d;
    in >> d.kind >> d.picture >> d.x0 >> d.y0 >> d.x1 >> d.y1;
    if (d.kind == "frame") in >> d.radius;
    for (std::string c; in >> c;) d.colors.push_back(c);
    EXPECT_FALSE(in.bad()) << line;
    out.push_back(d);
  }
  return out;
}

std::string PictureOf(const Declaration& d) { return d.picture == "splash" ? "splash_bare" : d.picture; }

TEST(SkinArt, SplashCaptionsReadAgainstTheSplash) {
  Canvas splash = FromPicture(Picture("splash_bare"));
  int captions = 0;
  for (const Declaration& d : Declarations()) {
    if (d.kind != "text") continue;
    ++captions;
    EXPECT_GE(splash.LowContrast({d.x0, d.y0, d.x1, d.y1}, FromHex(d.colors.at(0))), kMinContrast)
        << "splash caption at " << d.x0 << "," << d.y0;
  }
  EXPECT_EQ(captions, 3);
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Frames have their edge: nearly every pixel of each side (less the rounded corners) is the
// declared colour, opaque.
TEST(SkinArt, FramesDrawTheirEdge) {
  std::vector<std::string> framed;
  for (const Declaration& d : Declarations()) {
    if (d.kind != "frame") continue;
    const PngImage& img = Picture(PictureOf(d));
    ASSERT_LT(static_cast<uint32_t>(d.x1), img.width) << d.picture;
    ASSERT_LT(static_cast<uint32_t>(d.y1), img.height) << d.picture;
    const Rgb want = FromHex(d.colors.at(0));
    int total = 0, good = 0;
    auto probe = [&](int x, int y) {
      const uint8_t* p = &img.bgra[(static_cast<size_t>(y) * img.width + x) * 4];
      ++total;
      if (p[3] >= 200 && Near({p[2], p[1], p[0]}, want, 24)) ++good;
    };
    const int skip = d.radius + 2;
    for (int x = d.x0 + skip; x <= d.x1 - skip; ++x) {
      probe(x, d.y0);
      probe(x, d.y1);
    }
    for (int y = d.y0 + skip; y <= d.y1 - skip; ++y) {
      probe(d.x0, y);
      probe(d.x1, y);
    }
    EXPECT_GE(good * 10, total * 9) << "frame of " << d.picture << ": " << good << " of " << total << " edge pixels";
    framed.push_back(d.picture);
  }
  // The frames the window shows around its large pieces, and the splash's.
  for (const char* p : {"136", "194", "202", "210", "215", "splash"})
    EXPECT_NE(std::find(framed.begin(), framed.end(), p), framed.end()) << p << " declares no frame";
}

// Panels show the colours they declare: each row's median within a few steps of the gradient.
TEST(SkinArt, PanelsKeepTheirDeclaredColours) {
  int panels = 0;
  for (const Declaration& d : Declarations()) {
    if (d.kind != "panel") continue;
    ++panels;
    const PngImage& img = Picture(PictureOf(d));
    const Rgb top = FromHex(d.colors.at(0)), bottom = FromHex(d.colors.at(1));
    const double span = img.height > 1 ? img.height - 1.0 : 1.0;
    int rows = 0, off = 0;
    double drift = 0;
    for (int y = d.y0; y < d.y1; ++y) {
      std::vector<int> ch[3];
      for (int x = d.x0; x < d.x1; ++x) {
        const uint8_t* p = &img.bgra[(static_cast<size_t>(y) * img.width + x) * 4];
        for (int k = 0; k < 3; ++k) ch[k].push_back(p[2 - k]);
      }
      Rgb median;
      int* out[3] = {&median.r, &median.g, &median.b};
      for (int k = 0; k < 3; ++k) {
        std::nth_element(ch[k].begin(), ch[k].begin() + ch[k].size() / 2, ch[k].end());
        *out[k] = ch[k][ch[k].size() / 2];
      }
      const double t = y / span;
      const Rgb want{static_cast<int>(std::lround(top.r + (bottom.r - top.r) * t)),
                     static_cast<int>(std::lround(top.g + (bottom.g - top.g) * t)),
                     static_cast<int>(std::lround(top.b + (bottom.b - top.b) * t))};
      ++rows;
      if (!Near(median, want, 12)) ++off;
      drift += (median.r - want.r) + (median.g - want.g) + (median.b - want.b);
    }
    ASSERT_GT(rows, 0) << d.picture;
    EXPECT_LE(off * 20, rows) << "panel " << d.picture << ": " << off << " of " << rows << " rows off its gradient";
    EXPECT_LE(std::abs(drift / (rows * 3.0)), 6.0) << "panel " << d.picture << " is darker or lighter than declared";
  }
  EXPECT_GE(panels, 5);
}

TEST(SkinArt, TheServiceBannerIsAFullSizeBanner) {
  const PngImage& banner = Picture("banner");
  EXPECT_EQ(banner.width, 652u);
  EXPECT_EQ(banner.height, 197u);
}

}  // namespace
}  // namespace vlm

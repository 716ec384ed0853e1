/*
 * Computes the main window's skin geometry as pure functions over design units and a Scale. It
 * covers the first window rectangle and its centring, pulling a rectangle into the nearest monitor
 * work area, rebuilding a rectangle around a saved centre, sizing the notice panel for its text,
 * and picking the expansion picture by which data file exists. PaintOrder turns a PaintState into
 * the list of background resources to draw. The Skin* tables give each image, button and text
 * control its design position; each is a function-local static built on first call and returned by
 * reference.
 */
#include "ui/main_window/MainWindowLayout.h"

#include "ui/ResourceIds.h"

namespace vlm {

using ui::ScaleFactor;
using ui::ScaleLength;

// X and Y scale a design length by the horizontal or vertical DPI; Sx and Sy give the factors the
// images are drawn with.
int Scale::X(int v) const { return ScaleLength(v, dpiX); }
int Scale::Y(int v) const { return ScaleLength(v, dpiY); }
float Scale::Sx() const { return ScaleFactor(dpiX); }
float Scale::Sy() const { return ScaleFactor(dpiY); }

Rect InitialWindowRect(const Scale& scale, int screenW, int screenH) {
  // The 1.0 case keeps the numbers the window has always had at 96 DPI (801 and 599 centre it one
  // pixel further up and left than its size would).
  if (scale.IsOne()) {
    // On a 1920 x 1080 screen this gives left 559 and top 240, so the rectangle runs from 559,240
    // to 1359,840.
    const int left = (screenW - 801) >> 1, top = (screenH - 599) >> 1;
    return {left, top, left + 800, top + 600};
  }
  // The width comes from 798 design units and the rectangle is then made two pixels wider; the
  // height is the scaled 600 as it stands.
  const int w = scale.X(798), h = scale.Y(600);
  // Adding 1 before the shift rounds an odd leftover up: screenW 1920 and w 997 give (1920 - 997 +
  // 1) >> 1 = 462.
  const int left = (screenW - w + 1) >> 1, top = (screenH - h + 1) >> 1;
  return {left, top, left + w + 2, top + h};
}

Rect KeepOnScreen(const Rect& r, const std::vector<Rect>& workAreas) {
  if (workAreas.empty()) return r;
  const int64_t cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  // The squared distance from the centre to a work area (0 inside it).
  auto distance = [cx, cy](const Rect& w) {
    // Right and bottom edges are exclusive, so a centre at or past them is measured to right - 1:
    // with a work area from 0 to 1920 and cx 2000, dx is 81. The 64-bit values keep the squares
    // from overflowing.
    const int64_t dx = cx < w.left ? w.left - cx : cx >= w.right ? cx - (int64_t{w.right} - 1) : 0;
    const int64_t dy = cy < w.top ? w.top - cy : cy >= w.bottom ? cy - (int64_t{w.bottom} - 1) : 0;
    return dx * dx + dy * dy;
  };
  // The loop only switches on a strictly smaller distance, so on a tie the earliest work area in
  // the list is kept.
  const Rect* work = &workAreas.front();
  for (const Rect& w : workAreas)
    if (distance(w) < distance(*work)) work = &w;
  Rect out = r;
  auto moveX = [&out](int dx) {
    out.left += dx;
    out.right += dx;
  };
  auto moveY = [&out](int dy) {
    out.top += dy;
    out.bottom += dy;
  };
  // Right and bottom are pulled in first, then left and top pushed out, so a rectangle larger than
  // the work area ends flush with its left or top. A rectangle from 1800 to 2600 in a 0..1920 area
  // moves by -680 to 1120..1920.
  if (out.right > work->right) moveX(work->right - out.right);
  if (out.left < work->left) moveX(work->left - out.left);
  if (out.bottom > work->bottom) moveY(work->bottom - out.bottom);
  if (out.top < work->top) moveY(work->top - out.top);
  return out;
}

Point SavedCentre(const Rect& normal) {
  // Halves by shift: a rectangle from left 100 to right 901 has its centre x at 100 + 400 = 500.
  return {normal.left + ((normal.right - normal.left) >> 1), normal.top + ((normal.bottom - normal.top) >> 1)};
}

Rect RectAroundCentre(const Rect& normal, Point centre) {
  // Halves are rounded toward zero and applied on both sides, so an odd size loses a pixel: width
  // 801 around x 500 gives 100..900, which is 800 wide.
  const int halfW = (normal.right - normal.left) / 2, halfH = (normal.bottom - normal.top) / 2;
  return {centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH};
}

Rect CentredOnScreen(const Rect& window, int screenW, int screenH) {
  const int w = window.Width(), h = window.Height();
  // Uses the same round-up centring as the scaled path of InitialWindowRect, keeping the window's
  // own size.
  const int left = (screenW - w + 1) >> 1, top = (screenH - h + 1) >> 1;
  return {left, top, left + w, top + h};
}

NoticeLayout LayoutNotice(const std::u16string& text, const Scale& scale, uint32_t backgroundWidth) {
  NoticeLayout n;
  for (char16_t c : text)
    if (c == u'\n') ++n.lineBreaks;
  n.fontHeight = scale.Y(14);
  // c is the height the extra lines need, one font height plus one pixel per line break. With
  // fontHeight 14 and three breaks, c is 45 and the background factor is (45 + 22) / (28 + 22) =
  // 1.34.
  const int c = n.lineBreaks * (n.fontHeight + 1);
  // Two lines fit the picture as drawn; from the third on it grows with the text.
  n.backgroundScaleY = n.lineBreaks <= 2 ? 1.0f
                                         : static_cast<float>(c + 22) / static_cast<float>(2 * n.fontHeight + 22);
  const int width = static_cast<int>(backgroundWidth);
  // The static is as wide as the background picture in design units, and its bottom grows by c
  // below the scaled 402; c is already in pixels, so it is added after scaling.
  n.staticRect = {scale.X(311), scale.Y(380), scale.X(311 + width), scale.Y(402) + c};
  return n;
}

ExpansionPictures ChooseExpansionPictures(const std::function<bool(const std::string&)>& exists) {
  struct Row {
    const char* folder;
    int picture, overlay;
  };
  // Rows run from the highest folder number down and the first existing file wins: with both
  // Ex3000 and Ex5000 present, the Ex5000 picture is used with no overlay.
  static const Row rows[] = {
      {"Ex7000", IDP_EXPANSION_EX7, 0},
      {"Ex6000", IDP_EXPANSION_EX6, 0},
      {"Ex5000", IDP_EXPANSION_EX5, 0},
      {"Ex4000", IDP_EXPANSION_EX4, 0},
      {"Ex3000", IDP_EXPANSION_EX3, IDP_EXPANSION_EX3_OVERLAY},
      {"Ex2000", IDP_EXPANSION_EX2, IDP_EXPANSION_EX2_OVERLAY},
  };
  for (const Row& row : rows) {
    const std::string file = std::string("../") + "game/" + "Content/" + row.folder + "/Data/data00150000.win32.dat0";
    // An empty exists function finds nothing, so the base picture and overlay are returned.
    if (exists && exists(file)) return {row.picture, row.overlay};
  }
  return {IDP_EXPANSION_BASE, IDP_EXPANSION_BASE_OVERLAY};
}

bool InCaptionBand(Point p, const Rect& window) {
  // The band is 798 wide and 19 high from the window's top-left, unscaled; the left and top edges
  // are included, the right and bottom ones are not.
  return p.x >= window.left && p.x < window.left + 798 && p.y >= window.top && p.y < window.top + 19;
}

std::vector<int> PaintOrder(const PaintState& s) {
  // A minimised window paints nothing.
  if (s.minimised) return {};
  std::vector<int> order = {IDP_TITLE_BAR, IDP_LEFT_EDGE, IDP_RIGHT_EDGE, IDP_UPPER_RULE, IDP_MIDDLE_RULE};
  if (s.expansion.picture) order.push_back(s.expansion.picture);
  // The maintenance overlay takes the place of the expansion overlay rather than adding to it.
  if (s.maintenanceShown)
    order.push_back(IDP_MAINTENANCE_OVERLAY);
  else if (s.expansion.overlay)
    order.push_back(s.expansion.overlay);
  order.insert(order.end(), {IDP_BANNER_FRAME, IDP_RIGHT_COLUMN, IDP_BOTTOM_BAR});
  // Mode 1 adds the update panel, its two pictures and one of the two music pictures. Mode 2 adds
  // the left panel, the login placeholder only while the login browser is hidden, and the notice
  // background only while the notice shows. Mode 3 adds all three of those, and any other mode
  // adds nothing.
  switch (s.mode) {
    case 1:
      order.insert(order.end(), {IDP_UPDATE_PANEL, IDP_UPDATE_PICTURE1, IDP_UPDATE_PICTURE2});
      order.push_back(s.bgmOn ? IDP_MUSIC_ON : IDP_MUSIC_OFF);
      break;
    case 2:
      order.push_back(IDP_LEFT_PANEL);
      if (!s.loginBrowserVisible) order.push_back(IDP_LOGIN_PLACEHOLDER);
      if (s.noticeVisible) order.push_back(IDP_NOTICE_BACKGROUND);
      break;
    case 3:
      order.insert(order.end(), {IDP_LEFT_PANEL, IDP_LOGIN_PLACEHOLDER, IDP_NOTICE_BACKGROUND});
      break;
    default:
      break;
  }
  return order;
}

const std::vector<SkinImage>& SkinImages() {
  // The two music pictures share one place, and PaintOrder draws only one of them.
  static const std::vector<SkinImage> images = {
      {IDP_TITLE_BAR, 0, 0},          {IDP_LEFT_EDGE, 0, 22},          {IDP_RIGHT_EDGE, 796, 22},
      {IDP_UPPER_RULE, 0, 19},        {IDP_MIDDLE_RULE, 0, 225},       {IDP_BANNER_FRAME, 4, 28},
      {IDP_MAINTENANCE_OVERLAY, 4, 28}, {IDP_RIGHT_COLUMN, 657, 28},   {IDP_BOTTOM_BAR, 0, 573},
      {IDP_LEFT_PANEL, 0, 229},       {IDP_LOGIN_PLACEHOLDER, 255, 229}, {IDP_UPDATE_PANEL, 0, 229},
      {IDP_UPDATE_PICTURE1, 183, 257}, {IDP_UPDATE_PICTURE2, 69, 333}, {IDP_MUSIC_ON, 30, 529},
      {IDP_MUSIC_OFF, 30, 529},       {IDP_NOTICE_BACKGROUND, 300, 369},
  };
  return images;
}

const std::vector<SkinButton>& SkinButtons() {
  // The two account buttons share one place, and PlayerPanel::ShowAccountOfficeButton shows only
  // one of them at a time; rows without a selected image carry 0.
  static const std::vector<SkinButton> buttons = {
      {IDC_BTN_TITLE_INFO, IDP_BTN_TITLE_INFO, IDP_BTN_TITLE_INFO_HOVER, IDP_BTN_TITLE_INFO_SELECTED, false, 659, 35},
      {IDC_BTN_NEWS, IDP_BTN_NEWS, IDP_BTN_NEWS_HOVER, IDP_BTN_NEWS_SELECTED, false, 659, 75},
      {IDC_BTN_SPECIAL, IDP_BTN_SPECIAL, IDP_BTN_SPECIAL_HOVER, IDP_BTN_SPECIAL_SELECTED, false, 665, 115},
      {IDC_BTN_MOVIE, IDP_BTN_MOVIE, IDP_BTN_MOVIE_HOVER, 0, false, 665, 170},
      {IDC_BTN_CONFIG, IDP_BTN_CONFIG, IDP_BTN_CONFIG_HOVER, 0, false, 656, 230},
      {IDC_BTN_PORTAL, IDP_BTN_PORTAL, IDP_BTN_PORTAL_HOVER, 0, false, 656, 302},
      {IDC_BTN_ACCOUNT, IDP_BTN_ACCOUNT, IDP_BTN_ACCOUNT_HOVER, 0, true, 656, 374},
      {IDC_BTN_ACCOUNT_YAHOO, IDP_BTN_ACCOUNT_YAHOO, IDP_BTN_ACCOUNT_YAHOO_HOVER, 0, true, 656, 374},
      {IDC_BTN_SYSINFO, IDP_BTN_SYSINFO, IDP_BTN_SYSINFO_HOVER, 0, false, 656, 446},
      {IDC_BTN_OFFICIAL, IDP_BTN_OFFICIAL, IDP_BTN_OFFICIAL_HOVER, 0, false, 656, 518},
      {IDC_BTN_PLAYGUIDE, IDP_BTN_PLAYGUIDE, IDP_BTN_PLAYGUIDE_HOVER, 0, false, 656, 544},
      {IDC_BTN_MINIMIZE, IDP_BTN_MINIMIZE, IDP_BTN_MINIMIZE_HOVER, 0, false, 731, 1},
      {IDC_BTN_CLOSE, IDP_BTN_CLOSE, IDP_BTN_CLOSE_HOVER, 0, false, 764, 1},
      {IDC_BTN_ADD_PLAYER, IDP_BTN_ADD_PLAYER, IDP_BTN_ADD_PLAYER_HOVER, 0, false, 24, 496},
      {IDC_BTN_DELETE_PLAYER, IDP_BTN_DELETE_PLAYER, IDP_BTN_DELETE_PLAYER_HOVER, 0, false, 171, 496},
      {IDC_BTN_CANCEL_UPDATE, IDP_BTN_CANCEL_UPDATE, IDP_BTN_CANCEL_UPDATE_HOVER, 0, false, 502, 513},
      {IDC_BTN_MAKE_CHARACTER, IDP_BTN_MAKE_CHARACTER, IDP_BTN_MAKE_CHARACTER_HOVER, 0, false, 331, 312},
  };
  return buttons;
}

const std::vector<SkinText>& SkinTexts() {
  // Format flags: 0x20 single line, 0x04 vertically centred, 0x02 right-aligned, 0x10 word-wrapped.
  static const std::vector<SkinText> texts = {
      {IDC_VERSION, -1, 199, 639, -1, false, 0x22, 11, false, -1},
      {IDC_STATUS1, 97, 358, -1, -1, false, 0x24, 14, false, -1},
      {IDC_STATUS2, -1, -1, 557, 456, false, 0x26, 14, true, -1},
      {IDC_STATUS4, 159, 437, -1, -1, false, 0x24, 14, true, -1},
      {IDC_STATUS3, 107, 406, 147, 424, true, 0x22, 14, true, -1},
      {IDC_MAINTENANCE, 64, 90, 334, 190, true, 0x10, 14, false, -1},
  };
  return texts;
}

}  // namespace vlm

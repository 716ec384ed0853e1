#include "ui/controls/SkinnedControls_win.h"

#include <memory>

#include "platform/Platform.h"
#include "ui/controls/Geometry.h"
#include "ui/framework/WinText_win.h"

namespace vlm::ui {

namespace {
constexpr UINT kProgressFrameId = 211;
constexpr UINT kProgressFillId = 212;

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A copy of `base` made bold and given a height as asked.
HFONT DerivedFont(HFONT base, bool bold, int height, bool smoothed = false) {
  if (!base) base = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  ::GetObjectW(base, sizeof lf, &lf);
  if (bold) lf.lfWeight = FW_BOLD;
  if (height >= 0) lf.lfHeight = height;
  if (smoothed) lf.lfQuality = ANTIALIASED_QUALITY;
  return ::CreateFontIndirectW(&lf);
}
}  // namespace

// ---- progress bar ----

bool CLayeredProgressGDIPlusCtrl::Init() {
  frameImage.Release();
  fillImage.Release();
  if (!frameImage.Load(kProgressFrameId) || !fillImage.Load(kProgressFillId)) return false;
  RECT r = GetRectInParent();
  int left = x, top = y;
  if (x < 0 || y < 0) {
    left = r.left;
    top = r.top;
  }
  const int w = TruncToInt(static_cast<float>(frameImage.Width()) * scaleX);
  const int h = TruncToInt(static_cast<float>(frameImage.Height()) * scaleY);
  ::MoveWindow(hwnd_, left, top, w, h, TRUE);
  return true;
}

bool CLayeredProgressGDIPlusCtrl::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      PaintDc dc(hwnd_);
      Paint(dc.Get());
      result = 0;
      return true;
    }
    case WM_NCPAINT: {
      WindowDc dc(hwnd_);
      Paint(dc.Get());
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

void CLayeredProgressGDIPlusCtrl::Paint(HDC dc) {
  const int pos = GetPos();
  const uint32_t now = Sys().clock->Milliseconds();
  if (!ProgressNeedsPaint(pos, lastPos_, now, lastPaint_)) {
    lastPos_ = pos;
    return;
  }
  ++paintCount_;
  Gdiplus::Graphics g(dc);
  const bool natural = scaleX == 1.0f && scaleY == 1.0f;
  if (!natural) g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  if (Gdiplus::Bitmap* f = frameImage.GetBitmap()) {
    const float w = static_cast<float>(f->GetWidth()), h = static_cast<float>(f->GetHeight());
    g.DrawImage(f, Gdiplus::RectF(0, 0, natural ? w : w * scaleX, natural ? h : h * scaleY));
  }
  if (Gdiplus::Bitmap* f = fillImage.GetBitmap()) {
    int lower = 0, upper = 100;
    GetRange(lower, upper);
    const uint32_t fw = ProgressFillWidth(pos, lower, upper, f->GetWidth());
    const float h = static_cast<float>(f->GetHeight());
    if (fw > 0) {
      const float dw = natural ? static_cast<float>(fw) : static_cast<float>(fw) * scaleX;
      const float dh = natural ? h : h * scaleY;
      g.DrawImage(f, Gdiplus::RectF(0, 0, dw, dh), 0, 0, static_cast<float>(fw), h, Gdiplus::UnitPixel);
    }
  }
  lastPaint_ = now;
  lastPos_ = pos;
}

// ---- coloured static ----

CColorStatic::~CColorStatic() {
  backgroundDc_.Reset();
  backgroundBitmap_.Reset();
}

void CColorStatic::SetText(const std::u16string& text) {
  text_ = text;
  // The window text follows, so that tools reading the window see what is shown. The static's
  // own text painting is held back while a shown control takes it (we paint the text ourselves).
  // A hidden one paints nothing anyway, and must stay hidden: turning redraw back on sets
  // WS_VISIBLE.
  if (hwnd_) {
    const bool shown = (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown) ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    ::SetWindowTextW(hwnd_, W(text_));
    if (shown) ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  }
}

bool CColorStatic::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      const RECT rc = GetClientRect();
      if (backgroundDc_) {
        ::BitBlt(dc, 0, 0, rc.right, rc.bottom, backgroundDc_.Get(), 0, 0, SRCCOPY);
      } else {
        WindowDc client(hwnd_);
        backgroundBitmap_.Reset(::CreateCompatibleBitmap(client.Get(), rc.right, rc.bottom));
        backgroundDc_.Create(client.Get());
        backgroundDc_.Select(backgroundBitmap_.Get());
        ::BitBlt(backgroundDc_.Get(), 0, 0, rc.right, rc.bottom, client.Get(), 0, 0, SRCCOPY);
      }
      result = 1;
      return true;
    }
    case WM_PAINT: {
      PaintDc dc(hwnd_);
      Paint(dc.Get());
      result = 0;
      return true;
    }
    case WM_NCPAINT: {
      WindowDc dc(hwnd_);
      Paint(dc.Get());
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

void CColorStatic::Paint(HDC dc) {
  HWND parent = ::GetParent(hwnd_);
  HFONT parentFont = parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
  Font font(DerivedFont(parentFont, bold != 0, fontHeight));
  SelectGuard sel(dc, font.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, textColor);
  RECT rc = GetClientRect();
  std::wstring text(reinterpret_cast<const wchar_t*>(text_.c_str()), text_.size());
  ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rc, format);
}

// ---- multi-line list box ----

CMultiLineListBox::~CMultiLineListBox() {
  if (hwnd_) ReleaseItems();
}

int CMultiLineListBox::AddItem(const std::u16string& text, BYTE flag) {
  auto* item = new Item{text, flag};
  const int index = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"")));
  if (index < 0) {
    delete item;
    return index;
  }
  SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
  return index;
}

const CMultiLineListBox::Item* CMultiLineListBox::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const LPARAM data = GetItemData(index);
  if (data == LB_ERR || data == 0) return nullptr;
  return reinterpret_cast<const Item*>(data);
}

void CMultiLineListBox::DeleteItem(int index) {
  delete GetItem(index);
  if (index >= 0 && index < GetCount()) {
    SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
    SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index));
  }
}

void CMultiLineListBox::ResetContent() {
  ReleaseItems();
  SendMessage(LB_RESETCONTENT);
}

void CMultiLineListBox::ReleaseItems() {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    delete GetItem(i);
    SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

HFONT CMultiLineListBox::MakeFont(bool smoothed) const { return DerivedFont(GetFont(), bold != 0, fontHeight, smoothed); }

bool CMultiLineListBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND: {
      const RECT rc = GetClientRect();
      Brush bg(::CreateSolidBrush(backgroundColor));
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, bg.Get());
      result = 1;
      return true;
    }
    case WM_VSCROLL:
      result = Default();
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      ::UpdateWindow(hwnd_);
      return true;
    case WM_DESTROY:
      ReleaseItems();
      return false;
    default:
      return false;
  }
}

void CMultiLineListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  int h = ListRowHeight(fontHeight);
  if (h <= 0) {
    // No height of its own: one and a half lines of the control's font.
    WindowDc dc(hwnd_);
    Font font(MakeFont());
    SelectGuard sel(dc.Get(), font.Get());
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.Get(), &tm);
    h = TruncToInt(static_cast<float>(tm.tmHeight) * 1.5f);
  }
  mis->itemHeight = static_cast<UINT>(h > 0 ? (h > 255 ? 255 : h) : 1);
}

void CMultiLineListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  RECT row = dis->rcItem;
  {
    Brush bg(::CreateSolidBrush(backgroundColor));
    ::FillRect(dc, &row, bg.Get());
  }
  if (static_cast<int>(dis->itemID) < 0) return;  // the focus row of an empty list
  const Item* item = GetItem(static_cast<int>(dis->itemID));
  if (!item) return;
  const Rect design = RowDesignRect(ToRect(row), scaleX, scaleY);
  const bool isSelected = (dis->itemState & ODS_SELECTED) != 0;
  const bool selectionPictures = isSelected && selectedIcon.IsLoaded() && selectionImage.IsLoaded();
  if (isSelected && !selectionPictures) {
    // Plain GDI, before GDI+ draws on this context.
    Brush sel(::CreateSolidBrush(selectionColor));
    ::FillRect(dc, &row, sel.Get());
    ::DrawFocusRect(dc, &row);
  }
  // GDI+ draws the row's pictures and is flushed and let go before GDI draws the text on the
  // same device context; GDI+ may otherwise still hold drawing that lands over the text.
  auto g = std::make_unique<Gdiplus::Graphics>(dc);

  // Drawn at a row position with the list's scale; the image's own settings are put back after.
  auto drawAt = [&](CImageEx& img, int x, int y) {
    const int ox = img.x, oy = img.y;
    const float osx = img.scaleX, osy = img.scaleY;
    img.x = x;
    img.y = y;
    img.scaleX = scaleX;
    img.scaleY = scaleY;
    img.Draw(*g);
    img.x = ox;
    img.y = oy;
    img.scaleX = osx;
    img.scaleY = osy;
  };

  if (item->text == u"-" && separatorImage.IsLoaded()) {
    drawAt(separatorImage, design.left + separatorOffsetX, design.top + separatorOffsetY);
    return;
  }

  int ox = 0, oy = 0;
  if (selectionPictures) {
    drawAt(selectionImage, design.left + selectionOffsetX, design.top + selectionOffsetY);
    drawAt(selectedIcon, design.left + iconOffsetX, design.top + iconOffsetY);
    ox = static_cast<int>(selectedIcon.Width()) + iconOffsetX + 2;
    oy = iconOffsetY + 1;
  } else if (!isSelected && icon.IsLoaded()) {
    drawAt(icon, design.left + iconOffsetX, design.top + iconOffsetY);
    ox = static_cast<int>(icon.Width()) + iconOffsetX + 2;
    oy = iconOffsetY + 1;
  }

  const bool showsMarker = markerImage.IsLoaded() && item->flag;
  const int markerLeft = showsMarker ? MarkerLeft(design.right, markerOffsetX, markerImage.Width()) : 0;
  if (showsMarker) drawAt(markerImage, markerLeft, design.top + markerOffsetY);
  g->Flush(Gdiplus::FlushIntentionSync);
  g.reset();

  // The row's text in the list's font, smoothed. Drawn with GDI rather than GDI+: GDI+ text
  // drawing looks through every installed font family on its first use, which costs a start
  // about a megabyte and a half of fonts and code page tables for text GDI draws alike.
  Font font(MakeFont(true));
  SelectGuard selFont(dc, font.Get());
  ::SetTextColor(dc, textColor);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // A text too long for the row ends in an ellipsis before the marker instead of running under it.
  RECT text{row.left + TruncToInt(static_cast<float>(ox) * scaleX), row.top + TruncToInt(static_cast<float>(oy) * scaleY),
            RowTextRight(row.right, showsMarker, markerLeft, scaleX), row.bottom};
  if (text.right > text.left)
    ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(item->text.c_str()), static_cast<int>(item->text.size()), &text,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- placement ----

void MoveAnchored(HWND window, int left, int top, int right, int bottom, float sx, float sy) {
  if (!window) return;
  RECT r{};
  ::GetWindowRect(window, &r);
  if (HWND parent = ::GetParent(window)) ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  const Rect out = AnchoredRect(ToRect(r), left, top, right, bottom, sx, sy);
  ::MoveWindow(window, out.left, out.top, out.Width(), out.Height(), TRUE);
}

}  // namespace vlm::ui

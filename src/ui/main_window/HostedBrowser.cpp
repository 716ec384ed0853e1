#include "ui/main_window/HostedBrowser.h"

namespace vlm {

HostedBrowser::HostedBrowser(const BrowserCreateParams& params, bool useIE, BrowserFactory& factory)
    : host_(params, useIE, factory) {}

void HostedBrowser::Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) {
  // The window's requests always carry a query and a body for the login area, neither for the
  // news area: an empty text stands for "none".
  if (IBrowser* b = host_.browser())
    b->Navigate(kind, loginFlag, query.empty() ? nullptr : query.c_str(), body.empty() ? nullptr : body.c_str());
}

void HostedBrowser::Show(bool show) {
  if (IBrowser* b = host_.browser()) b->Show(show ? 1 : 0);
}

bool HostedBrowser::IsVisible() {
  IBrowser* b = host_.browser();
  return b && b->IsVisible();
}

void HostedBrowser::OpenExternal(const std::u16string& url) {
  if (IBrowser* b = host_.browser()) b->OpenExternal(url);
}

}  // namespace vlm

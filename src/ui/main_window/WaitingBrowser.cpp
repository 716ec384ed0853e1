/*
 * Records browser calls as closures to replay later, and answers visibility from its own flag.
 */
#include "ui/main_window/WaitingBrowser.h"

#include <utility>

namespace vlm {

void WaitingBrowser::Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) {
  navigated_ = true;
  // The strings are captured by value, so the caller's buffers need not outlive the replay.
  calls_.push_back([kind, loginFlag, query, body](MainWindowBrowser& b) { b.Navigate(kind, loginFlag, query, body); });
}

void WaitingBrowser::Show(bool show) {
  visible_ = show;
  calls_.push_back([show](MainWindowBrowser& b) { b.Show(show); });
}

void WaitingBrowser::OpenExternal(const std::u16string& url) {
  calls_.push_back([url](MainWindowBrowser& b) { b.OpenExternal(url); });
}

void WaitingBrowser::HandOver(MainWindowBrowser& browser) {
  // Moving the list out first means a replayed call that queues new calls on this object cannot
  // disturb the loop; clear puts calls_ into a known empty state after the move.
  std::vector<std::function<void(MainWindowBrowser&)>> calls = std::move(calls_);
  calls_.clear();
  for (auto& call : calls) call(browser);
}

}  // namespace vlm

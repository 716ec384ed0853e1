#pragma once
// A scripted HTTP transport: records every exchange and answers from a queue.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/HttpTransport.h"

namespace vlm::test {

class FakeTransport final : public HttpTransport {
 public:
  struct Call {
    std::u16string agent;
    int session;  // which OpenSession the exchange went through
    HttpExchange exchange;
  };
  bool refuseSession = false;
  int sessionsOpened = 0;
  std::vector<Call> calls;
  std::deque<HttpResponse> replies;  // an empty queue answers kHttpSendFailed
  // When set, answers instead of the queue (on the thread that sends, a worker of the launcher's).
  std::function<HttpResponse(const HttpExchange&)> answer;

  static HttpResponse Reply(std::string body) {
    HttpResponse r;
    r.contentLength = body.size();
    r.body = std::move(body);
    if (r.contentLength == 0) r.status = kHttpNoBody;
    return r;
  }
  static HttpResponse Failure(int status) {
    HttpResponse r;
    r.status = status;
    return r;
  }

  std::unique_ptr<HttpSession> OpenSession(std::u16string_view agent) override {
    if (refuseSession) return nullptr;
    return std::make_unique<Session>(*this, std::u16string(agent), ++sessionsOpened);
  }

 private:
  class Session final : public HttpSession {
   public:
    Session(FakeTransport& t, std::u16string agent, int id) : t_(t), agent_(std::move(agent)), id_(id) {}
    HttpResponse Send(const HttpExchange& ex) override {
      t_.calls.push_back({agent_, id_, ex});
      if (ex.progress) ex.progress->Begin();  // as the real transports mark each request's start
      if (t_.answer) return t_.answer(ex);
      if (t_.replies.empty()) return Failure(kHttpSendFailed);
      HttpResponse r = std::move(t_.replies.front());
      t_.replies.pop_front();
      return r;
    }

   private:
    FakeTransport& t_;
    std::u16string agent_;
    int id_;
  };
};

}  // namespace vlm::test

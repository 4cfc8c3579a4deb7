#include "web/fetch_pool.h"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "web/curl_request_object.h"
#include "web/curl_transfer.h"

namespace {

using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

// A transfer prepared exactly as WebAccess prepares its request object; a
// byte body wins over the text body when it holds anything, as in WebAccess.
std::unique_ptr<CurlTransfer> PrepareTransfer(WebRequest& request) {
  CurlRequestObject object;
  PrepareRequestObject(object, request);
  if (!request.bodyBytes.empty()) return object.PrepareTransfer(request.bodyBytes);
  return object.PrepareTransfer(request.bodyText);
}

}  // namespace

struct FetchPool::State {
  struct Queued {
    WebRequest request;
    Done done;
  };
  struct Running {
    std::unique_ptr<CurlTransfer> transfer;
    Done done;
  };
  struct Finished {
    Done done;
    WebResponse response;
  };

  explicit State(int most)
      : multi(curl_multi_init(), curl_multi_cleanup),
        maxInFlight(static_cast<size_t>(std::max(most, 1))) {
    // One kept connection for each transfer that may run, so none of them has
    // to open a new one while an idle one is closed for lack of room.
    curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(maxInFlight));
  }

  // Transfers leave the multi handle before their easy handles and the multi
  // handle itself are cleaned up, as libcurl asks.
  ~State() {
    for (const Running& r : running) curl_multi_remove_handle(multi.get(), r.transfer->easy.get());
  }

  void StartQueued() {
    while (running.size() < maxInFlight && !queued.empty()) {
      Queued next = std::move(queued.front());
      queued.pop_front();
      std::unique_ptr<CurlTransfer> transfer = PrepareTransfer(next.request);
      if (!transfer) {
        finished.push_back(
            {std::move(next.done), WebResponse{{}, 0, kNotSentFailure, TransferFailure::kNotSent}});
        continue;
      }
      const CURLMcode added = curl_multi_add_handle(multi.get(), transfer->easy.get());
      if (added != CURLM_OK) {
        finished.push_back(
            {std::move(next.done),
             WebResponse{{}, 0, curl_multi_strerror(added), TransferFailure::kOther}});
        continue;
      }
      running.push_back({std::move(transfer), std::move(next.done)});
    }
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message is gone once its handle leaves the multi handle.
      CURL* const easy = message->easy_handle;
      const CURLcode result = message->data.result;
      const auto it = std::find_if(running.begin(), running.end(), [easy](const Running& r) {
        return r.transfer->easy.get() == easy;
      });
      if (it == running.end()) continue;
      curl_multi_remove_handle(multi.get(), easy);
      WebResponse response;
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      response.retryAfter = RetryAfterValue(it->transfer->headerLines);
      if (result == CURLE_OK) {
        response.body = std::move(it->transfer->body);
      } else {
        response.failure = FailureReason(*it->transfer, result);
        response.failureKind = FailureKind(result);
      }
      finished.push_back({std::move(it->done), std::move(response)});
      running.erase(it);
    }
  }

  // Runs transfers as far as they can go without waiting.
  void Advance() {
    int stillRunning = 0;
    curl_multi_perform(multi.get(), &stillRunning);
    CollectFinished();
  }

  MultiHandle multi;
  const size_t maxInFlight;
  std::deque<Queued> queued;
  std::vector<Running> running;
  // Taken off one at a time before its done runs, so a done that throws
  // leaves the others to the next Perform.
  std::deque<Finished> finished;
};

FetchPool::FetchPool(int maxInFlight) {
  SetUpCurl();
  state_ = std::make_unique<State>(maxInFlight);
}

FetchPool::~FetchPool() = default;

void FetchPool::Add(WebRequest request, Done done) {
  state_->queued.push_back({std::move(request), std::move(done)});
}

size_t FetchPool::Perform(int waitMs) {
  State& s = *state_;
  s.StartQueued();
  s.Advance();
  if (s.finished.empty() && !s.running.empty()) {
    curl_multi_poll(s.multi.get(), nullptr, 0, std::max(waitMs, 0), nullptr);
    s.Advance();
  }
  while (!s.finished.empty()) {
    State::Finished next = std::move(s.finished.front());
    s.finished.pop_front();
    next.done(std::move(next.response));
  }
  s.StartQueued();
  return s.queued.size() + s.running.size() + s.finished.size();
}

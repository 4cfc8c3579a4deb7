/*
 * Fits FetchPool to the RequestPool interface: MakeWebRequestPool builds one sized by jobs, and
 * Add and Perform pass straight through to it.
 */
#include "run/web_request_pool.h"

#include <utility>

#include "web/fetch_pool.h"

namespace {

class WebRequestPool : public RequestPool {
 public:
  explicit WebRequestPool(int jobs) : pool_(jobs) {}

  void Add(WebRequest request, Done done) override {
    pool_.Add(std::move(request), std::move(done));
  }
  std::size_t Perform(int waitMs) override { return pool_.Perform(waitMs); }

 private:
  FetchPool pool_;
};

}  // namespace

std::unique_ptr<RequestPool> MakeWebRequestPool(int jobs) {
  return std::make_unique<WebRequestPool>(jobs);
}

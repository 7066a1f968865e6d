// Calls a second through the API service, against bare libcurl on the same HTTPS server. Both keep the same
// number of calls in flight on connections that they reuse, and send the same headers. Only the service looks
// a credential up, decodes the answer and completes on the main queue.
//
//     api_calls_bench [CALLS_IN_FLIGHT]

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <fmt/core.h>

#include "api/qx_api_service.h"
#include "api/routes/auth_info.h"
#include "platform/runtime/main_queue.h"
#include "support/credential_store.h"
#include "support/https_server.h"

namespace tavoro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An odd number gives the median a true middle value: the fifth of nine.
constexpr int rounds = 9;
constexpr auto roundLength = 600ms;
constexpr int defaultCallsInFlight = 16;
const api::Request route{.path = "/core/v4/ping"};

/// Counts the calls that end within one round.
class Round {
 public:
  /// Says whether another call should follow. Throws for one that failed.
  bool callEnded(bool succeeded) {
    // A failure throws even after the end of the round. A call that succeeds too late is not
    // counted, and false tells its caller not to start another.
    if (!succeeded) throw Error("Benchmark", 1, "A call failed");
    if (Clock::now() >= end_) return false;
    ++calls_;
    return true;
  }

  // Divides by the nominal length, since late calls are left out: 4800 calls in 600 ms give 8000 a
  // second.
  double callsPerSecond() const { return calls_ / std::chrono::duration<double>(roundLength).count(); }

 private:
  // The clock starts when the object is made, so a Round belongs directly before its first call.
  const Clock::time_point end_ = Clock::now() + roundLength;
  int calls_ = 0;
};

// Starts callsInFlight chains. In each, the completion of one call starts the next, which keeps
// the number in flight constant until the round is over; then the chain ends and running drops by
// one.
double measureService(api::APIService& service, int callsInFlight) {
  Round round;
  int running = callsInFlight;
  std::function<void()> call = [&] {
    service.perform<api::DefaultResponse>(route, api::CompletionBlockExecutor::immediateExecutor(),
                                          [&](const api::DataTaskPtr&, const auto& result) {
                                            if (round.callEnded(result.has_value())) return call();
                                            --running;
                                          });
  };
  for (int i = 0; i < callsInFlight; ++i) call();
  // The callbacks hold references to round, running and call, so the function must not return
  // before the last chain has ended.
  platform::runMainQueueUntil([&] { return running == 0; }, 24h);
  return round.callsPerSecond();
}

// Keeps one easy handle for each call in flight, all driven by one multi handle. They live as long
// as the object, so connections opened in one measure are there for the next.
class BareCurl {
 public:
  BareCurl(const transport::URLRequest& request, int callsInFlight) {
    for (const auto& [name, value] : request.headers) {
      // curl_slist_append returns the head of the list, so the pointer gives up the old head and
      // takes over the returned one.
      headers_.reset(curl_slist_append(headers_.release(), fmt::format("{}: {}", name, value).c_str()));
    }
    // Returning the full count tells libcurl that the data was consumed; a smaller number would
    // abort the transfer. The explicit type turns the lambda into a function pointer, which the
    // variadic curl_easy_setopt needs.
    const curl_write_callback discard = [](char*, std::size_t, std::size_t count, void*) { return count; };
    for (int i = 0; i < callsInFlight; ++i) {
      CURL* easy = handles_.emplace_back(curl_easy_init(), curl_easy_cleanup).get();
      curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
      curl_easy_setopt(easy, CURLOPT_CAINFO, test::testAuthorityFile().c_str());
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      // Makes a status of 400 or above a failed transfer, so that callEnded throws instead of
      // counting an error page.
      curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    }
    // Leaves room in the connection cache for one connection per handle.
    curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(callsInFlight));
  }

  double measure() {
    Round round;
    for (const auto& easy : handles_) curl_multi_add_handle(multi_.get(), easy.get());
    for (std::size_t running = handles_.size(); running > 0;) {
      int ignored = 0;
      curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
      curl_multi_perform(multi_.get(), &ignored);
      while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &ignored)) {
        // The message is invalid once its handle is removed, so the handle and the result are read
        // first.
        CURL* easy = message->easy_handle;
        const bool again = round.callEnded(message->data.result == CURLE_OK);
        // libcurl restarts a finished handle only after it has been removed and added again.
        curl_multi_remove_handle(multi_.get(), easy);
        if (again) curl_multi_add_handle(multi_.get(), easy);
        if (!again) --running;
      }
    }
    return round.callsPerSecond();
  }

 private:
  template <class T, auto release>
  using Owned = std::unique_ptr<T, decltype(release)>;

  // Members are destroyed in reverse order, so the header list outlives the easy handles that
  // point to it.
  Owned<curl_slist, curl_slist_free_all> headers_{nullptr, curl_slist_free_all};
  Owned<CURLM, curl_multi_cleanup> multi_{curl_multi_init(), curl_multi_cleanup};
  std::vector<Owned<CURL, curl_easy_cleanup>> handles_;
};

// Sends one call through the service and returns the request that it made, from which BareCurl
// copies its URL and headers. The wait ends when the completion has stored the task.
transport::URLRequest requestSentBy(api::APIService& service) {
  api::DataTaskPtr sent;
  service.request({.path = route.path}, [&](api::DataTaskPtr task, const Result<nlohmann::json>& result) {
    valueOrThrow(result);
    sent = std::move(task);
  });
  platform::runMainQueueUntil([&] { return sent != nullptr; }, 24h);
  return sent->originalRequest();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; with an even number
// it gives the upper of the two middle values.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

void compare(int callsInFlight) {
  const auto trust = test::trustTestAuthority();
  test::HTTPSServer server;
  server.stopRecording();
  const auto store = std::make_shared<test::CredentialStore>();
  // The sessionID here is the sessionUID that the service is given below.
  store->put({.sessionID = "uid", .accessToken = "token", .userID = "user"});
  api::QXAPIService service(transport::Environment({.defaultHost = server.url()}), {.sessionUID = "uid"});
  service.setAuthDelegate(store);
  BareCurl curl(requestSentBy(service), callsInFlight);

  // The first round opens the connections. The others take turns, so that a busy machine slows both alike.
  measureService(service, callsInFlight);
  curl.measure();
  std::vector<double> throughService;
  std::vector<double> throughCurl;
  for (int i = 0; i < rounds; ++i) {
    throughService.push_back(measureService(service, callsInFlight));
    throughCurl.push_back(curl.measure());
  }

  fmt::print("API calls a second, {} in flight, medians of {} rounds\n", callsInFlight, rounds);
  fmt::print("service {:.0f}\nlibcurl {:.0f}\nratio {:.2f}\n", median(throughService), median(throughCurl),
             median(throughService) / median(throughCurl));
}

}  // namespace
}  // namespace tavoro

int main(int argc, char** argv) try {
  // Zero and negative numbers become 1. Text that is no number makes std::stoi throw, and the
  // handler below prints that and returns 1.
  tavoro::compare(argc > 1 ? std::max(1, std::stoi(argv[1])) : tavoro::defaultCallsInFlight);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}

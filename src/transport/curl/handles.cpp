#include "transport/curl/handles.h"

#include <new>

#include <openssl/crypto.h>

#include "transport/url_error.h"

namespace tavoro::transport::curl {
namespace {

template <class Handle>
Handle make(auto create) {
  static const CURLcode initialised = [] {
    // The event loop's threads outlive `main`, and may still be closing a connection when the process exits.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return curl_global_init(CURL_GLOBAL_DEFAULT);
  }();
  check(initialised);
  Handle handle(create());
  if (!handle) throw std::bad_alloc();
  return handle;
}

}  // namespace

Easy makeEasy() {
  return make<Easy>(curl_easy_init);
}

Multi makeMulti() {
  return make<Multi>(curl_multi_init);
}

Share makeShare() {
  return make<Share>(curl_share_init);
}

void append(List& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) throw std::bad_alloc();
  if (!list) list.reset(head);
}

std::string partOf(const URL& url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  curl_url_get(url.get(), part, &text, flags);
  const std::unique_ptr<char, Releaser<curl_free>> owner(text);
  return text != nullptr ? text : "";
}

void check(CURLcode code) {
  if (code != CURLE_OK) throw urlError(URLError::unknown, curl_easy_strerror(code));
}

}  // namespace tavoro::transport::curl

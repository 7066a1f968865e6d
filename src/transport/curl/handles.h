#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

#include "platform/error/error.h"

// Owners of libcurl's objects.
namespace tavoro::transport::curl {

template <auto release>
struct Releaser {
  void operator()(auto* object) const { release(object); }
};

using Easy = std::unique_ptr<CURL, Releaser<curl_easy_cleanup>>;
using Multi = std::unique_ptr<CURLM, Releaser<curl_multi_cleanup>>;
using Share = std::unique_ptr<CURLSH, Releaser<curl_share_cleanup>>;
using URL = std::unique_ptr<CURLU, Releaser<curl_url_cleanup>>;
using Form = std::unique_ptr<curl_mime, Releaser<curl_mime_free>>;
using List = std::unique_ptr<curl_slist, Releaser<curl_slist_free_all>>;

/// These set the library up on first use.
Easy makeEasy();
Multi makeMulti();
Share makeShare();

void append(List& list, const std::string& line);

/// Empty when the URL has no such part.
std::string partOf(const URL& url, CURLUPart part, unsigned flags = 0);

/// Throws unless `code` is success.
void check(CURLcode code);

/// Throws when the option is refused: a request must not go out with a check missing.
void set(const Easy& easy, CURLoption option, auto value) {
  check(curl_easy_setopt(easy.get(), option, value));
}

}  // namespace tavoro::transport::curl

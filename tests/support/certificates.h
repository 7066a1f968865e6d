#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct ssl_ctx_st;

namespace tavoro::test {

/// A `trusted` one is from the test authority, for 127.0.0.1 and "*.tavoro.localhost". The others are like it
/// but for the one fault.
enum class Certificate { trusted, selfSigned, forAnotherHost, expired };

/// The PEM file of an authority that this process makes on first use.
const std::filesystem::path& testAuthorityFile();

/// A new key with its certificate.
struct ServerIdentity {
  explicit ServerIdentity(Certificate kind);

  std::shared_ptr<ssl_ctx_st> context;
  std::string publicKeyPin;
};

}  // namespace tavoro::test

#pragma once

namespace tavoro::stores {

/// The kinds of key and of signature that the application and its widget agree on.
struct CryptoService {
  enum class KeyType { rsa };
  enum class Algorithm { rsaSignatureMessagePKCS1v15SHA256 };
};

}  // namespace tavoro::stores

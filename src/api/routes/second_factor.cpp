#include "api/routes/second_factor.h"

#include "platform/system/uuid.h"

namespace tavoro::api {

RegisteredKey RegisteredKey::placeholder(std::int64_t number) {
  return {.attestationFormat = "packed",
          .credentialID = platform::toData(platform::UUID::random().uuidString()),
          .name = "Key " + std::to_string(number)};
}

std::vector<platform::Data> AuthenticationOptions::allowedCredentialIds() const {
  std::vector<platform::Data> ids;
  ids.reserve(publicKey.allowCredentials.size());
  for (const AllowedCredential& credential : publicKey.allowCredentials) ids.push_back(credential.id);
  return ids;
}

}  // namespace tavoro::api

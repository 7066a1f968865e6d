#pragma once

#include "platform/coding/coding.h"
#include "platform/files/files.h"
#include "platform/shared_value/shared.h"

namespace tavoro::platform {

/// The key of a value that is the JSON in `file`. The file is replaced atomically. One that does not decode
/// stays as it is until the next write.
template <class T>
SharedKey<T> fileStorage(const std::filesystem::path& file, T defaultValue) {
  auto load = [file]() -> std::optional<T> {
    try {
      return JSONDecoder().decode<T>(valueOrThrow(readFile(file)));
    } catch (const Error&) {
      return std::nullopt;
    }
  };
  auto save = [file](const T& value) { writeFileAtomically(file, JSONEncoder().encodeText(value)); };
  return {{.id = file}, std::move(defaultValue), std::move(load), std::move(save)};
}

}  // namespace tavoro::platform

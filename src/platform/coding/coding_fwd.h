#pragma once

namespace tavoro::platform {

// All that the header of a type with a JSON form of its own needs. See coding.h.
class Decoder;
class Encoder;

/// How `Data` is written in JSON.
enum class DataCodingStrategy { base64, byteArray };

}  // namespace tavoro::platform

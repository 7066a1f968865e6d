#pragma once

#include <string>

#include "transport/curl/handles.h"
#include "transport/session.h"

namespace tavoro::transport::curl {

/// The multipart body of an upload: the members of the JSON object `parameters`, which may be empty, and then
/// the payload. Files are read as they are sent; one that is missing throws `fileDoesNotExist`.
Form makeForm(const Easy& easy, const std::string& parameters, const UploadPayload& payload);

}  // namespace tavoro::transport::curl

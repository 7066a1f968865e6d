#include "transport/curl/form.h"

#include "transport/api_response.h"
#include "transport/request.h"
#include "transport/url_error.h"

namespace tavoro::transport::curl {
namespace {

using std::filesystem::path;

curl_mimepart* addPart(const Form& form, const std::string& name) {
  curl_mimepart* part = curl_mime_addpart(form.get());
  check(curl_mime_name(part, name.c_str()));
  return part;
}

void setContent(curl_mimepart* part, std::string_view bytes) {
  check(curl_mime_data(part, bytes.empty() ? "" : bytes.data(), bytes.size()));
}

void setContent(curl_mimepart* part, const platform::Data& bytes) {
  setContent(part, platform::asText(bytes));
}

void setContent(curl_mimepart* part, const path& file) {
  std::error_code ignored;
  if (!is_regular_file(file, ignored) || curl_mime_filedata(part, file.c_str()) != CURLE_OK)
    throw urlError(URLError::fileDoesNotExist, file.native());
}

void addPacket(const Form& form, const std::string& name, const auto& content) {
  curl_mimepart* part = addPart(form, name);
  setContent(part, content);
  check(curl_mime_filename(part, name.c_str()));
  check(curl_mime_type(part, "application/octet-stream"));
}

}  // namespace

Form makeForm(const Easy& easy, const std::string& parameters, const UploadPayload& payload) {
  const std::optional<nlohmann::json> fields = parseDictionary(parameters);
  if (!fields) throw urlError(URLError::unknown, "an upload's parameters must be an object");

  Form form(curl_mime_init(easy.get()));
  for (const auto& field : fields->items())
    setContent(addPart(form, field.key()), std::string_view(textOf(field.value())));

  if (const auto* packets = std::get_if<PacketUpload>(&payload)) {
    addPacket(form, "KeyPackets", packets->keyPackets);
    std::visit([&](const auto& content) { addPacket(form, "DataPacket", content); }, packets->dataPacket);
    if (packets->signature) addPacket(form, "Signature", *packets->signature);
  } else {
    for (const auto& [name, file] : std::get<FileUpload>(payload)) setContent(addPart(form, name), file);
  }
  return form;
}

}  // namespace tavoro::transport::curl

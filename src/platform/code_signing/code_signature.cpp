/*
 * Finds the CMS signature at the end of an executable, checks it against the bytes before it and
 * collects the certificates behind it. validatedCertificateChain drives the rest: readSignature
 * works backwards from the end of the file and yields the parsed signature with the length of the
 * code, verifiedSigner hashes that code and checks it, and issuerOf climbs from the signer's
 * certificate. The X509 pointers passed along are borrowed from the signature or the certificate
 * stack, so both must live until the chain is encoded.
 */
#include "platform/code_signing/code_signature.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavoro::platform {
namespace {

constexpr std::string_view mark = "TAVORO-SIGNED-V1";
constexpr off_t lengthSize = 4;
constexpr off_t maxSignatureLength = 64 * 1024;
constexpr off_t readSize = 64 * 1024;

// One deleter for three OpenSSL types, chosen by overload. The stack's version also drops a
// reference to each certificate, which matches CMS_get1_certs.
struct Release {
  void operator()(BIO* chain) const { ::BIO_free_all(chain); }
  void operator()(CMS_ContentInfo* signature) const { ::CMS_ContentInfo_free(signature); }
  void operator()(STACK_OF(X509) * certificates) const { sk_X509_pop_free(certificates, ::X509_free); }
};

template <class T>
using Owned = std::unique_ptr<T, Release>;

// OpenSSL's error queue belongs to the thread, so it is emptied before throwing; otherwise a later
// OpenSSL caller could find these errors and take them for its own.
void require(bool holds, CodeSigningStatus otherwise) {
  if (holds) return;
  ::ERR_clear_error();
  throw Error(otherwise);
}

Data readAt(const FileDescriptor& file, off_t offset, off_t count) {
  Data bytes(count);
  const int result = static_cast<int>(::pread(file.get(), bytes.data(), bytes.size(), offset));
  // A short read, as when the file shrinks in the meantime, counts as a failed signature, so
  // callers get exactly count bytes or an exception.
  require(checkSystemCall(result, "Reading the executable") == count, CodeSigningStatus::signatureFailed);
  return bytes;
}

struct SignedCode {
  Owned<CMS_ContentInfo> signature;
  off_t codeLength;
};

SignedCode readSignature(const FileDescriptor& file) {
  struct stat status {};
  checkSystemCall(::fstat(file.get(), &status), "Reading the executable");
  // The length field starts here. In a file of 10,020 bytes the 16-byte mark and 4-byte length
  // leave end at 10,000; a smaller file than 20 bytes makes it negative and counts as unsigned.
  const off_t end = status.st_size - lengthSize - std::ssize(mark);
  require(end >= 0 && asText(readAt(file, end + lengthSize, std::ssize(mark))) == mark,
          CodeSigningStatus::notSigned);

  off_t length = 0;
  for (const std::uint8_t byte : readAt(file, end, lengthSize)) length = length << 8 | byte;
  // The limit by end keeps the offset below from going negative, and the other one bounds the
  // allocation. With end at 10,000 and a length of 1,500, the code is the first 8,500 bytes.
  require(length <= std::min(end, maxSignatureLength), CodeSigningStatus::malformedSignature);

  const Data encoded = readAt(file, end - length, length);
  // d2i_CMS_ContentInfo advances the pointer it is given, so it gets a separate one.
  const std::uint8_t* next = encoded.data();
  Owned<CMS_ContentInfo> signature(::d2i_CMS_ContentInfo(nullptr, &next, length));
  // A signature that brought its own content along would say nothing about this file.
  require(signature && ::CMS_is_detached(signature.get()) == 1 &&
              sk_CMS_SignerInfo_num(::CMS_get0_SignerInfos(signature.get())) == 1,
          CodeSigningStatus::malformedSignature);
  return {std::move(signature), end - length};
}

/// The certificate whose key signed the code. The code is streamed, as `CMS_verify` can't do for part of a
/// file.
X509* verifiedSigner(const FileDescriptor& file, const SignedCode& code) {
  CMS_ContentInfo* signature = code.signature.get();
  // As the signature is detached, this chain ends in a null sink: what is written to it is hashed
  // and then dropped.
  const Owned<BIO> digests(::CMS_dataInit(signature, nullptr));
  require(digests != nullptr, CodeSigningStatus::malformedSignature);
  // Code of 150,000 bytes goes through in pieces of 65,536, 65,536 and 18,928, so memory use
  // doesn't grow with the file.
  for (off_t offset = 0; offset < code.codeLength; offset += readSize) {
    const Data bytes = readAt(file, offset, std::min(readSize, code.codeLength - offset));
    const int count = static_cast<int>(bytes.size());
    require(::BIO_write(digests.get(), bytes.data(), count) == count, CodeSigningStatus::signatureFailed);
  }

  // The key signs the attributes, and the attributes hold the digest of the code.
  CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(::CMS_get0_SignerInfos(signature), 0);
  // The order matters: the first call attaches the signer's certificate, whose key
  // CMS_SignerInfo_verify needs. That check covers only the attributes; the last one compares
  // their digest with the code just hashed.
  require(::CMS_set1_signers_certs(signature, nullptr, 0) == 1 && ::CMS_signed_get_attr_count(signer) > 0 &&
              ::CMS_SignerInfo_verify(signer) == 1 &&
              ::CMS_SignerInfo_verify_content(signer, digests.get()) == 1,
          CodeSigningStatus::signatureFailed);
  X509* certificate = nullptr;
  ::CMS_SignerInfo_get0_algs(signer, nullptr, &certificate, nullptr, nullptr);
  return certificate;
}

// Matching names alone prove nothing, so the candidate's key must also verify the certificate's
// signature. A self-signed certificate finds itself.
X509* issuerOf(X509* certificate, STACK_OF(X509) * candidates) {
  for (int i = 0; i < sk_X509_num(candidates); ++i) {
    X509* candidate = sk_X509_value(candidates, i);
    if (::X509_NAME_cmp(::X509_get_issuer_name(certificate), ::X509_get_subject_name(candidate)) == 0 &&
        ::X509_verify(certificate, ::X509_get0_pubkey(candidate)) == 1)
      return candidate;
  }
  ::ERR_clear_error();
  return nullptr;
}

// The first i2d_X509 call only measures. The second writes and advances its pointer, hence the
// separate next.
Data encode(const X509* certificate) {
  const int length = ::i2d_X509(certificate, nullptr);
  require(length > 0, CodeSigningStatus::malformedSignature);
  Data encoded(length);
  std::uint8_t* next = encoded.data();
  ::i2d_X509(certificate, &next);
  return encoded;
}

}  // namespace

Error toError(CodeSigningStatus status) {
  constexpr std::array descriptions{
      "The program is not signed",
      "The program's signature is malformed",
      "The program or its signature has been altered",
  };
  // Statuses count from 1 and descriptions from 0, so malformedSignature, 2, takes entry 1. A new
  // status needs its text at the matching position.
  const int code = std::to_underlying(status);
  return {"CodeSigningErrorDomain", code, descriptions.at(code - 1)};
}

FileDescriptor openOwnExecutable() {
  constexpr const char* link = "/proc/self/exe";
  return FileDescriptor(checkSystemCall(::open(link, O_RDONLY | O_CLOEXEC), link));
}

CertificateChain validatedCertificateChain(const FileDescriptor& executable) {
  const SignedCode code = readSignature(executable);
  const Owned<STACK_OF(X509)> certificates(::CMS_get1_certs(code.signature.get()));
  CertificateChain chain;
  // Without certificates there is no key to check with, so this returns before any code is hashed.
  if (!certificates) return chain;
  for (X509* link = verifiedSigner(executable, code); link != nullptr;
       link = issuerOf(link, certificates.get())) {
    Data encoded = encode(link);
    // Comparing with the whole chain also ends longer loops of certificates. For a signer, an
    // intermediate and a root, the fourth round meets the root again and three entries remain.
    if (std::ranges::find(chain, encoded) != chain.end()) break;  // a root is its own issuer
    chain.push_back(std::move(encoded));
  }
  return chain;
}

}  // namespace tavoro::platform

#pragma once

#include <vector>

#include "platform/error/error.h"
#include "platform/system/data.h"
#include "platform/system/file_descriptor.h"

// A signed program is its executable followed by a detached CMS signature of it in DER, the signature's
// length in four bytes (most significant first) and the mark "TAVORO-SIGNED-V1". scripts/sign-program makes
// one.
namespace tavoro::platform {

enum class CodeSigningStatus { notSigned = 1, malformedSignature, signatureFailed };

Error toError(CodeSigningStatus status);

/// Certificates in DER: the signer's, then each one's issuer as far as the signature holds them.
using CertificateChain = std::vector<Data>;

/// The very file that this process runs, whatever has become of its path.
FileDescriptor openOwnExecutable();

/// The chain of the key that signed `executable`, once the signature is found to cover its present content.
/// It is empty for a signature without certificates, which proves nothing. No certificate is trusted or
/// distrusted here: the caller compares chains. Reads the whole file; throws `CodeSigningStatus` or the
/// system's error.
CertificateChain validatedCertificateChain(const FileDescriptor& executable);

}  // namespace tavoro::platform

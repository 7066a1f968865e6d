/*
 * Names integer result codes as constants of one signed 64-bit type. They are not an enum, so they
 * compare with a received integer without a cast, and a code that has no name here is still an
 * ordinary value. AuthErrorCode and UserErrorCode are nested groups that need their own qualifier.
 * No two constants share a value, even across the groups, so a switch may mix them; a duplicate
 * label would not compile.
 */
#pragma once

#include <cstdint>

/// The integers that name the outcome of a call: an answer's "Code", an HTTP status or a failure of the
/// client's own.
namespace tavoro::api::APIErrorCode {

inline constexpr std::int64_t responseOK = 1000;
// The four HTTP constants equal the status numbers themselves, so a status can be compared with
// them directly.
inline constexpr std::int64_t HTTP503 = 503;
inline constexpr std::int64_t HTTP504 = 504;
inline constexpr std::int64_t HTTP404 = 404;
inline constexpr std::int64_t HTTP422 = 422;
// Values 1 to 4 lie below the three-digit HTTP statuses and can't be confused with one.
inline constexpr std::int64_t badParameter = 1;
inline constexpr std::int64_t badPath = 2;
inline constexpr std::int64_t unableToParseResponse = 3;
inline constexpr std::int64_t badResponse = 4;
inline constexpr std::int64_t API_offline = 7001;
inline constexpr std::int64_t badAppVersion = 5003;
inline constexpr std::int64_t badApiVersion = 5005;
inline constexpr std::int64_t appVersionTooOldForExternalAccounts = 5098;
inline constexpr std::int64_t appVersionNotSupportedForExternalAccounts = 5099;
inline constexpr std::int64_t switchToSSOError = 8100;
inline constexpr std::int64_t switchToSRPError = 8101;
inline constexpr std::int64_t humanVerificationRequired = 9001;
inline constexpr std::int64_t deviceVerificationRequired = 9002;
inline constexpr std::int64_t lockedScopeRequired = 9101;
inline constexpr std::int64_t invalidVerificationCode = 12087;
inline constexpr std::int64_t tooManyVerificationCodes = 12214;
inline constexpr std::int64_t tooManyFailedVerificationAttempts = 85131;
inline constexpr std::int64_t humanVerificationAddressAlreadyTaken = 2001;
inline constexpr std::int64_t tls = 3500;
inline constexpr std::int64_t notAllowed = 2011;
inline constexpr std::int64_t accountCredentialLessInvalid = 10200;
// The four authDevice codes run from 10300 to 10303 without a gap.
inline constexpr std::int64_t authDeviceNotFound = 10300;
inline constexpr std::int64_t authDeviceNotActive = 10301;
inline constexpr std::int64_t authDeviceTokenInvalid = 10302;
inline constexpr std::int64_t authDeviceRejected = 10303;
inline constexpr std::int64_t unprivatizationNotExists = 2501;
inline constexpr std::int64_t unprivatizationNotAllowed = 10401;
inline constexpr std::int64_t humanVerificationEditEmail = 9100;
inline constexpr std::int64_t potentiallyBlocked = 111222333;

namespace AuthErrorCode {
inline constexpr std::int64_t credentialExpired = 10;
inline constexpr std::int64_t credentialInvalid = 20;
inline constexpr std::int64_t invalidGrant = 30;
inline constexpr std::int64_t unableToParseToken = 40;
inline constexpr std::int64_t localCacheBad = 50;
// The one negative value here. The code has to stay signed on its way, as converting it to an
// unsigned type would make it a huge number.
inline constexpr std::int64_t networkIusse = -1004;
inline constexpr std::int64_t unableToParseAuthInfo = 70;
inline constexpr std::int64_t authServerSRPInValid = 80;
inline constexpr std::int64_t authUnableToGenerateSRP = 90;
// 100 and 110 also lie in the range of HTTP statuses, so know where an integer comes from before
// comparing it.
inline constexpr std::int64_t authUnableToGeneratePwd = 100;
inline constexpr std::int64_t authInValidKeySalt = 110;
inline constexpr std::int64_t authCacheLocked = 665;
inline constexpr std::int64_t Cache_PasswordEmpty = 268435457;
}  // namespace AuthErrorCode

namespace UserErrorCode {
// Numbers from 12000 up are not confined to this group: 12087 and 12214 are in the outer
// namespace.
inline constexpr std::int64_t userNameExsit = 12011;
inline constexpr std::int64_t currentWrong = 12021;
inline constexpr std::int64_t newNotMatch = 12022;
inline constexpr std::int64_t pwdUpdateFailed = 12023;
inline constexpr std::int64_t pwdEmpty = 12024;
}  // namespace UserErrorCode

}  // namespace tavoro::api::APIErrorCode

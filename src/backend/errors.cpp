/*
 * Gives each error code the fixed name that httpErrorReply sends as a reply's "status".
 */
#include "backend/errors.hpp"

namespace backend {

// The names are string literals, so the pointer stays valid and nobody frees it. Clients receive
// them, so renaming one changes the replies.
const char* errorName(ErrorCode code) {
    // There is no default case, so a compiler that warns about switches can point out a code added
    // without a name.
    switch (code) {
        case ErrorCode::InvalidParams: return "InvalidParams";
        case ErrorCode::AccountNotFound: return "AccountNotFound";
        case ErrorCode::EmailAddressNotAvailable: return "EmailAddressNotAvailable";
        case ErrorCode::NameNotAvailable: return "NameNotAvailable";
        case ErrorCode::ServiceUnavailable: return "ServiceUnavailable";
        case ErrorCode::NotAuthenticated: return "NotAuthenticated";
        case ErrorCode::TooManyKeys: return "TooManyKeys";
        case ErrorCode::KeyTooLong: return "KeyTooLong";
        case ErrorCode::ValueTooLong: return "ValueTooLong";
        case ErrorCode::DataTooLarge: return "DataTooLarge";
        case ErrorCode::InsufficientRights: return "InsufficientRights";
        case ErrorCode::InvalidCredentials: return "InvalidCredentials";
        case ErrorCode::InvalidSocialToken: return "InvalidSocialToken";
        case ErrorCode::OutOfRange: return "OutOfRange";
        case ErrorCode::UnknownOperation: return "UnknownOperation";
        case ErrorCode::NotFound: return "NotFound";
        case ErrorCode::SocialAccountAlreadyLinked: return "SocialAccountAlreadyLinked";
        case ErrorCode::InvalidRecoveryToken: return "InvalidRecoveryToken";
        case ErrorCode::TooManySignInAttempts: return "TooManySignInAttempts";
        case ErrorCode::AccountHasEmail: return "AccountHasEmail";
        case ErrorCode::InvalidReceipt: return "InvalidReceipt";
        case ErrorCode::ReceiptAlreadyCredited: return "ReceiptAlreadyCredited";
    }
    // Reached when a number that is no listed code was cast to ErrorCode, as httpReplyFor may do:
    // 1500 gives "Unknown", and httpStatusFor answers it with 400.
    return "Unknown";
}

}  // namespace backend

#pragma once
#include <stdexcept>
#include <string>

namespace backend {

// Error codes of the service. The game handles the first five by number; the others are
// ours and only need to be distinct and stable.
enum class ErrorCode : int {
    InvalidParams = 1000,
    AccountNotFound = 1001,
    EmailAddressNotAvailable = 1006,
    NameNotAvailable = 1058,
    ServiceUnavailable = 1123,

    NotAuthenticated = 2001,      // missing, unknown or expired session ticket
    TooManyKeys = 2002,
    KeyTooLong = 2003,
    ValueTooLong = 2004,
    DataTooLarge = 2005,
    InsufficientRights = 2006,
    InvalidCredentials = 2007,    // wrong password for a known e-mail
    InvalidSocialToken = 2008,
    OutOfRange = 2009,            // a currency or statistic would leave the int32 range
    UnknownOperation = 2010,
    NotFound = 2011,              // content key, catalog, server function
    SocialAccountAlreadyLinked = 2012,
    InvalidRecoveryToken = 2013,
    TooManySignInAttempts = 2014,  // failed e-mail sign-ins passed a limit; wait and retry
    AccountHasEmail = 2015,        // the account already signs in with an e-mail address
    InvalidReceipt = 2016,         // a purchase receipt the store did not sign, or another player's
    ReceiptAlreadyCredited = 2017,  // this receipt's currency was credited before
};

const char* errorName(ErrorCode code);

// Thrown inside the service and turned into an error reply by the dispatcher.
class ServiceError : public std::runtime_error {
public:
    ServiceError(ErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

// What is wrong with a database file, in words a player can act on.
struct StorageProblem {
    std::string file;
    std::string problem;  // "the disk is full (...)"
    bool operator==(const StorageProblem&) const = default;
};

// The database file itself failed: the disk is full, the file cannot be written or is
// damaged. Callers still see a service error; those who show it to a person know where.
class StorageFailure : public ServiceError {
public:
    explicit StorageFailure(StorageProblem p)
        : ServiceError(ErrorCode::ServiceUnavailable, p.file + ": " + p.problem), problem_(std::move(p)) {}
    const std::string& file() const { return problem_.file; }
    const std::string& problem() const { return problem_.problem; }
    const StorageProblem& storageProblem() const { return problem_; }

private:
    StorageProblem problem_;
};

}  // namespace backend

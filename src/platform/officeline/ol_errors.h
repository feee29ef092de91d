#pragma once

#include <QString>

#include "platform/values/error.h"

namespace zamo::ol {

// Error numbers the stand-in ERP objects raise (as zamo::Error). They are negative, in the range
// of component errors (the object error base plus an offset), as the ERP's own objects report
// their failures; callers that treat negative numbers as component failures see them as such.
namespace errors {
inline constexpr int kObjectErrorBase = -2147221504;
// An argument the operation cannot use (an unknown lock type, an unusable table name, ...).
inline constexpr int kInvalidArgument = kObjectErrorBase + 1001;
// The Mandant number is not registered for the session's database.
inline constexpr int kMandantNotFound = kObjectErrorBase + 1002;
// The session was closed (its application was closed) before the call.
inline constexpr int kSessionClosed = kObjectErrorBase + 1003;
// No currency with that code, or no currency of the Mandant for that period.
inline constexpr int kCurrencyNotFound = kObjectErrorBase + 1004;
// No tax code with that number.
inline constexpr int kTaxCodeNotFound = kObjectErrorBase + 1005;
// A database of the catalogue cannot be opened.
inline constexpr int kDatabaseUnavailable = kObjectErrorBase + 1006;
// A schema migration is malformed or failed.
inline constexpr int kMigrationFailed = kObjectErrorBase + 1007;
// A document or position object used before it was initialised.
inline constexpr int kNotInitialized = kObjectErrorBase + 1008;
// A change to a document that is already stored.
inline constexpr int kDocumentStored = kObjectErrorBase + 1009;
// A user-defined field that USysClassFields does not register for the object's class.
inline constexpr int kUnknownUserField = kObjectErrorBase + 1010;
// A number range whose next number would pass its limit.
inline constexpr int kNumberRangeExhausted = kObjectErrorBase + 1011;
// A conversion between currencies needs an exchange rate that is not stored for the period.
inline constexpr int kExchangeRateMissing = kObjectErrorBase + 1040;
}  // namespace errors

[[noreturn]] void raise(int number, const QString& description);

}  // namespace zamo::ol

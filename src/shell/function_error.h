#pragma once

#include <QString>
#include <exception>

namespace zamo {

// The run drivers log a statement that raised and go on with the next one. Their line ends in the
// reason given here: a zamo::Error's number, "-" and description, or for any other exception the
// runtime's "internal error" 51, "-Interner Fehler: " and what the exception says.
QString functionErrorReason(const std::exception& error);

}  // namespace zamo

/*
 * Builds the what() text once, as UTF-8 such as "6: Überlauf", so that what() can hand out a
 * pointer valid for the error's lifetime; the helpers throw fixed pairs of number and German text.
 */
#include "platform/values/error.h"

#include <utility>

namespace zamo {

Error::Error(int number, QString description)
    : m_number(number),
      m_description(std::move(description)),
      m_what((QString::number(m_number) + QLatin1String(": ") + m_description).toUtf8()) {}

namespace errors {
void overflow() { throw Error(kOverflow, QStringLiteral("Überlauf")); }
void divisionByZero() { throw Error(kDivisionByZero, QStringLiteral("Division durch Null")); }
void typeMismatch() { throw Error(kTypeMismatch, QStringLiteral("Typen unverträglich")); }
void invalidUseOfNull() { throw Error(kInvalidUseOfNull, QStringLiteral("Unzulässige Verwendung von Null")); }
}  // namespace errors

}  // namespace zamo

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zamo {

// Dates in the system are naive wall-clock values (no time zone, no daylight-saving gaps). They
// are held as QDateTime with the UTC time spec so that Qt never shifts them.
QDateTime makeDateTime(const QDate& date, const QTime& time = QTime(0, 0));

// The wall-clock reading of any QDateTime, as a naive value.
QDateTime toNaive(const QDateTime& dt);

// Day zero of the Windows date type (30.12.1899); a time-only value lies on this day.
QDate oleBaseDate();

// Days since 30.12.1899 with the time as fraction, as the Windows date type counts them.
double toOleDate(const QDateTime& dt);
QDateTime fromOleDate(double days);

// Reads a date text under German conventions: "d.m.yyyy", "d.m.yy" (00-29 -> 20xx), "d/m/yyyy",
// "d-m-yyyy", ISO "yyyy-mm-dd", German month names ("31. Januar 2024", "31. Jan. 2024"), each
// optionally followed by a time "h:n" or "h:n:s"; a time alone lies on 30.12.1899. Numbers need
// no leading zeros. Empty for anything that names no valid date.
std::optional<QDateTime> parseDateText(const QString& text);

// The German text of a date: "dd.mm.yyyy" at midnight, "hh:nn:ss" on 30.12.1899,
// "dd.mm.yyyy hh:nn:ss" otherwise.
QString formatDateText(const QDateTime& dt);

}  // namespace zamo

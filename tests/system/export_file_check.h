#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zamo::killtest {

struct ExportProfile;

// Whether an export file is whole, as its reader in the shop would find it. Each gives the empty
// text for a sound file, else what is wrong with it.

// A CSV file of the export: Windows-1252 text, ";" between values, values with '"' around them
// where needed ('"' doubled inside, line breaks allowed inside), every record ended by CR LF.
// Sound: the header names `header`, at least one record follows, every record has as many values
// as the header, the last one is ended and no quoted value is left open.
QString csvFault(const QByteArray& bytes, const QStringList& header);

// The records of a CSV file of the export after its header line (a record not ended counted too).
int csvRecordCount(const QByteArray& bytes);
// Those records, each its values.
QList<QStringList> csvRecords(const QByteArray& bytes);

// An XML file: well formed (without DTD), its document element named `root` with at least one
// element below it.
QString xmlFault(const QByteArray& bytes, const QString& root);

// The check of the profile's format.
QString exportFileFault(const ExportProfile& profile, const QByteArray& bytes);

}  // namespace zamo::killtest

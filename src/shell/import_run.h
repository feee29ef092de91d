#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// The import run: one pass that brings every waiting shop order into the ERP, under the ERP login
// of its caller (import_sequence.h logs in and out around it). Everything it reports goes to the
// log; it shows no dialog.
//
// In this order: it empties gsRunLog; under UseReweClient it logs "FEHLER: Office Line Anmeldung
// über Rechnungswesen, Belegimport nicht möglich" and returns false before touching any flag.
// Otherwise it sets gbJobRunning (and ends its hold last, after the end it made has shown its
// state and logged its lines: endJobRunning, foundation/run_state.h), clears gbStopRequested and
// forgets the loaded order file; checks the debtor template account and, under UseOneCustomer, the
// one-time-customer account; takes the order folder's lock; logs "Start Beleg-Import ---...",
// reads LastOrderID afresh from gsINIFile, runs the pre-command, fetches (order_fetch.h), runs the
// pre-import command, looks twice at the files of the order folder its fetch did not bring
// (order_folder_look.h), runs the CSV stage (CSV2XMLConvert 1 to 9: conversion of "*.csv" files, or
// "*.txt" when there is none; 11 to 14: the CSV SQL import of the masks of the sections
// "ImportUpdateCSV1" to "ImportUpdateCSV99" of ReplaceOrderConstantsFile; above 14 one "FEHLER:"
// line naming the value and no file taken; else nothing), the order file loop over XMLDir and
// XMLFiles, the post-command and the summary of counts; true when it reached the summary. The CSV
// stage and the order file loop take only the files the looks allow; the others stay in the order
// folder for the next run.
//
// The order folder's lock: an exclusive lock on the hidden file ".zamo-import.lock" in XMLDir,
// held for the whole run, so that two importers on one folder (a service and a person's
// instance) never import one order twice. A run that finds it held, or cannot take it, logs a
// "FEHLER:" line and "Ende Beleg-Import  ---..." and returns false; so does a run without XMLDir.
//
// Each order of a file: a missing TransactionID is an error; DocType "UPDATE" or "EKUPDATE" (any
// case) updates the document its RefTransactionID names and confirms that to the shop; an order
// found imported before is skipped and confirmed again; a failing check of that is an error and
// the order is neither imported nor confirmed; a purchase order (DocType, else OLDocType, begins
// with "E" in any case) gets its supplier and a purchase document; any other order its customer
// and a sales document (DocType "DUMMY" with NoDocImport only the answer to the shop); a stored
// sales order moves LastOrderID only where the file is an answer of the shop's fetch, or no fetch
// is configured (isShopFetchAnswer, order_fetch.h; orderimport/last_order_id.h). Each file is
// then archived by ArchiveImportFile (import_archive.h), as a file with errors when an error line
// (errorLinesLogged, log.h) was written while the run was at it; the folder is listed once per
// loop, so a file kept in the folder is not taken again in the same run.
//
// Ends: STOP (gbStopRequested, tested before each CSV file, each order file, each order and after
// the last file) ends at once with its "STOP Abbruch ..." line, without post-command and summary,
// and leaves the order file in hand in the folder; the program's end (programEnding: the main
// window closing, the service stopping; tested before each CSV file and order file) ends the file
// loops and goes on to post-command and summary. A stop during the fetch or the looks leaves
// every file not yet taken where it is, so nothing is imported after it. An order folder without
// a file to take ends with "Beleg-Import XML - Keine Dateien zur Verarbeitung vorhanden", or, when
// the looks left files there, with "Bestellverzeichnis: keine Datei verarbeitungsbereit, " + n +
// " Dateien werden erst beim nächsten Lauf verarbeitet" ("1 Datei wird ..." for one). A failing
// statement of the run is logged as "FEHLER: gbImport-Function-Error:" + number + "-" + text and
// the run goes on with the next; the file in hand counts as a file with errors. Never raises.
bool gbImport();

// The CSVImportFileMask of section "ImportUpdateCSV" + number of ReplaceOrderConstantsFile, through
// which the CSV SQL import lists its files; empty when the section names none.
QString csvSqlImportMask(int section);

// Every mask through which the run lists files of the order folder under the present settings:
// XMLFiles, "*.csv" and "*.txt" with CSV2XMLConvert 1 to 9, the CSV SQL import's masks with 11 to
// 14. A file matching none lies in the folder unnoticed for good. Empty masks are left out.
QStringList importFileMasks();

}  // namespace zamo

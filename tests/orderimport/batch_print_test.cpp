/*
 * Runs PrintBelegToBatch() on documents inserted straight into the tables and checks its return
 * value, the Druckprozess of the document with its queue rows, and the log lines about printing.
 * The process name comes from the current order's PrintProcess element or from cfg.OLPrintProcess,
 * so a test sets the setting and loads an order before the call. Both tests change the company
 * behind `erp`: the first resets documents and queue before a case, the second drops tables and
 * goes on with what is left.
 */
#include <gtest/gtest.h>

#include "erp/batch_printing.h"
#include "orderimport/batch_print.h"
#include "sales_import_fixture.h"

namespace zamo::test {
namespace {

class BatchPrintTest : public SalesImportTest {
 protected:
  // Documents 500 (VPW) and 600 (EBE) have a type with print processes; 501 (VVA) has one for
  // which AUTO finds none.
  BatchPrintTest() {
    erp.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, Belegkennzeichen, A0Empfaenger) VALUES "
                               "(1, 500, 'VPW', '10000'), (1, 501, 'VVA', '10000')"));
    erp.execute(QStringLiteral("INSERT INTO KHKEKBelege (Mandant, BelID, Belegkennzeichen, A0Empfaenger) VALUES "
                               "(1, 600, 'EBE', '70000')"));
  }

  // The print process of a document and its queue rows as "form:flag".
  QString printState(const QString& table, int documentId) {
    // Process 2 with forms 21 and 22 queued reads "2 21:6 22:3"; a document without queue rows
    // gives the bare process, such as "0".
    QString state = valueOf(QStringLiteral("SELECT Druckprozess FROM %1 WHERE BelID = %2").arg(table).arg(documentId));
    db::Recordset queue = erp.company().openRecordset(
        QStringLiteral("SELECT DruckbelegTAN, Druckkennzeichen FROM KHKDruckbelegeKennzeichen WHERE BelId = %1 "
                       "ORDER BY Druckindex")
            .arg(documentId));
    for (; !queue.isEOF(); queue.moveNext()) {
      state += QStringLiteral(" %1:%2").arg(queue.value(0).toText(), queue.value(1).toText());
    }
    return state;
  }

  QStringList printLines() const { return logLines().filter(QStringLiteral("druck"), Qt::CaseInsensitive); }
};

TEST_F(BatchPrintTest, ChoosesTheProcessByTheOrderBeforeTheSetting) {
  // An unknown process named by the order is not replaced by the setting: AUTO with "Gibt es
  // nicht" prints nothing and warns with "(aus XML-Datei)". The order's name may hold a wildcard:
  // "Web-Auftrag mit%" finds process 2.
  const struct {
    QString setting;       // OLPrintProcess
    QString orderProcess;  // the order's PrintProcess
    int documentId;
    QString docType;
    bool sales;
    bool printed;
    QString state;  // Druckprozess and queue rows afterwards
    QString line;
  } cases[] = {
      {"", "", 500, "VPW", true, false, "0", ""},
      {"", "Web-Auftrag mit%", 500, "VPW", true, true, "2 21:6 22:3", ""},
      {"AUTO", "", 500, "VPW", true, true, "1 11:6", ""},
      {"auto", "", 500, "VPW", true, true, "1 11:6", ""},
      {"Web-Auftrag mit Lieferschein", "", 500, "VPW", true, true, "2 21:6 22:3", ""},
      {"AUTO", "Web-Auftrag", 500, "VPW", true, true, "1 11:6", ""},
      {"Gibt es nicht", "", 500, "VPW", true, false, "0",
       "WARNUNG: Stapel-Druckprozess nicht gefunden Gibt es nicht für Belegart VPW"},
      {"AUTO", "Gibt es nicht", 500, "VPW", true, false, "0",
       "WARNUNG: Stapel-Druckprozess nicht gefunden (aus XML-Datei) Gibt es nicht für Belegart VPW"},
      {"", "Gibt es nicht", 500, "VPW", true, false, "0",
       "WARNUNG: Stapel-Druckprozess nicht gefunden (aus XML-Datei) Gibt es nicht für Belegart VPW"},
      {"AUTO", "", 501, "VVA", true, false, "0",
       "WARNUNG: Kein Stapel-Druckprozess definiert für Belegart/Belegkennzeichen VVA"},
      // A purchase document takes a process of purchase documents only.
      {"AUTO", "", 600, "EBE", false, true, "4 41:6", ""},
      {"Web-Auftrag", "", 600, "EBE", false, false, "0",
       "WARNUNG: Stapel-Druckprozess nicht gefunden Web-Auftrag für Belegart EBE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.setting + u'/' + c.orderProcess + u'/' + c.docType).toStdString());
    // The cases print the same documents again, so the queue rows and marks of the previous case
    // must go first.
    erp.execute(QStringLiteral("DELETE FROM KHKDruckbelegeKennzeichen"));
    erp.execute(QStringLiteral("UPDATE KHKVKBelege SET Druckprozess = 0, Status = 0"));
    erp.execute(QStringLiteral("UPDATE KHKEKBelege SET Druckprozess = 0, Status = 0"));
    cfg.OLPrintProcess = c.setting;
    loadSalesOrder(QStringLiteral("7001"), c.orderProcess.isEmpty() ? Elements{}
                                                                     : Elements{{QStringLiteral("PrintProcess"), c.orderProcess}});
    // Counted after the order is loaded, so that the lines compared below come from
    // PrintBelegToBatch() alone.
    const QStringList before = printLines();

    EXPECT_EQ(PrintBelegToBatch(c.documentId, c.docType, c.sales), c.printed);
    EXPECT_EQ(printState(c.sales ? QStringLiteral("KHKVKBelege") : QStringLiteral("KHKEKBelege"), c.documentId), c.state);
    const QStringList written = printLines().mid(before.size());
    EXPECT_EQ(written, c.line.isEmpty() ? QStringList() : QStringList{c.line});
  }
}

TEST_F(BatchPrintTest, FailuresLeaveTheDocumentUnprinted) {
  cfg.OLPrintProcess = QStringLiteral("AUTO");
  loadSalesOrder(QStringLiteral("7001"), {});

  // The print marks cannot be written.
  erp.execute(QStringLiteral("DROP TABLE KHKDruckbelegeKennzeichen"));
  EXPECT_FALSE(PrintBelegToBatch(500, QStringLiteral("VPW"), true));
  EXPECT_EQ(printLines(), QStringList{QStringLiteral("FEHLER: Stapeldruck konnte nicht initialisiert werden")});
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Druckprozess FROM KHKVKBelege WHERE BelID = 500")), QStringLiteral("0"));

  // The process lookup fails: false without a line of its own.
  erp.execute(QStringLiteral("DROP TABLE KHKDruckprozesse2"));
  EXPECT_FALSE(PrintBelegToBatch(500, QStringLiteral("VPW"), true));
  // Still the one line of the first failure: printLines() covers the whole test, so a line from
  // the second call would make it two.
  EXPECT_EQ(printLines().size(), 1);
}

}  // namespace
}  // namespace zamo::test

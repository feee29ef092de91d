#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <cstdint>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo::test {

// The customers of the partner fixture as orders describe them.
inline Elements muellerMuenchen() {  // address 10, debtor 10001, creditors 70001 and 70000 (inactive)
  return {{text("Name1"), text("Müller & Co. KG")},
          {text("Street"), text("Bahnhofstr. 12")},
          {text("ZIPCode"), text("80335")},
          {text("City"), text("München")}};
}
inline Elements kleinBremen() {  // address 13, debtor 1000
  return {{text("Name1"), text("Karl Klein")},
          {text("Street"), text("Am Deich 2")},
          {text("ZIPCode"), text("28195")},
          {text("City"), text("Bremen")}};
}
inline Elements lagerNord() {  // addresses 20 and 21, no account
  return {{text("Name1"), text("Lager Nord")},
          {text("Street"), text("Nordring 5")},
          {text("ZIPCode"), text("20097")},
          {text("City"), text("Hamburg")}};
}
inline Elements rangeKunde() {  // address 14, debtors 10010 and 20010
  return {{text("Name1"), text("Range Kunde")},
          {text("Street"), text("Ringstraße 1")},
          {text("ZIPCode"), text("10115")},
          {text("City"), text("Berlin")}};
}
// Nobody the fixture knows.
inline Elements evaNeumann() {
  return {{text("Name1"), text("Eva Neumann")},
          {text("Street"), text("Lindenallee 5")},
          {text("ZIPCode"), text("28195")},
          {text("City"), text("Bremen")}};
}

// The partner fixture with its templates, the default recognition rule, the debtor range 10000
// (next number 10012, first new address 23) and the creditor range 70000 (next number 70002).
class ResolutionTest : public PartnerTest {
 protected:
  ResolutionTest() {
    cfg.ShopID = QStringLiteral("SHOP1");
    useFixtureTemplates();
    cfg.OLFirstDebNo = QStringLiteral("10000");
    cfg.OLFirstKredNo = QStringLiteral("70000");
  }

  int rowCount(const char* table) {
    return rowsOf(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).first().toInt();
  }

  // Kind, address and active flag of an account of Mandant 1.
  QString account(const QString& number) {
    const QStringList rows =
        rowsOf(QStringLiteral("SELECT KtoArt, Adresse, Aktiv FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = '%1'")
                   .arg(number));
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
  }

  // Every column of an account, to see that it stays as it was.
  QString wholeAccount(const char* number) {
    return rowsOf(QStringLiteral("SELECT * FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = '%1'")
                      .arg(QLatin1String(number)))
        .join(u'\n');
  }

  // The highest address id: the one made last, as ids are never given back.
  QString newestAddress() { return rowsOf(QStringLiteral("SELECT max(Adresse) FROM KHKAdressen")).first(); }
  // The text with "{new}" replaced by newestAddress().
  QString expand(const char* expected) { return text(expected).replace(QStringLiteral("{new}"), newestAddress()); }

  // The trace lines of the journal that are among `texts`, in order.
  QStringList tracesAmong(const QStringList& texts) const {
    QStringList found;
    for (const QString& line : journal()) {
      if (line.startsWith(QLatin1String("trace: ")) && texts.contains(line.mid(7))) found << line.mid(7);
    }
    return found;
  }

  // The bank connections of Mandant 1 as "address|IBAN", oldest first.
  QStringList bankConnections() {
    return rowsOf(QStringLiteral("SELECT Adresse, IBAN FROM KHKBankverbindungenD WHERE Mandant = 1 ORDER BY Id"));
  }

  // What the bank step did since journal line `first`: "address|account" with the address of the
  // connection made last and the account that the step's last line quotes; empty without a line.
  QString bankStepSince(qsizetype first) {
    static const QRegularExpression line(QStringLiteral(
        "^log: (Neue Bankverbindung wurde angelegt|Bankverbindung wurde aktualisiert), Kto:(.*), Blz:"));
    QString account;
    for (const QString& logged : journal().mid(first)) {
      const QRegularExpressionMatch match = line.match(logged);
      if (match.hasMatch()) account = match.captured(2);
    }
    if (account.isNull()) return QString();
    return rowsOf(QStringLiteral("SELECT Adresse FROM KHKBankverbindungenD ORDER BY Id DESC")).first() + u'|' + account;
  }
};

}  // namespace zamo::test

/*
 * Runs customer and supplier import with NoNewCustomers on and checks that refusing leaves the
 * address table as it was, and the account table where it is counted. A local SMTP peer takes the
 * notice, so it must be started before the import, because its address is only known then. The
 * tests load an order, call the import, and compare row counts, the journal lines added since a
 * remembered index, and the mails the peer received. The journal and the peer's mail list grow
 * through a test, so later checks count from what is already there.
 */
#include "partners/new_customer_notice.h"

#include <gtest/gtest.h>

#include "partners/customer_resolution.h"
#include "partners/supplier_resolution.h"
#include "resolution_test.h"
#include "support/smtp_peer.h"

namespace zamo {
namespace {

using test::Elements;
using test::SmtpPeer;
using test::text;
using test::with;

// Compared as whole journal lines, so the text includes the "log: " prefix that logSince filters
// on.
const QString kWarning = QStringLiteral(
    "log: WARNUNG: Option 'Keine Neukunden' ist aktiviert, Kunde (oder Lieferant) und Beleg wird nicht angelegt");
const QString kSent = QStringLiteral("log: EMail mit Neukunden-Info wurde gesendet");

// NoNewCustomers on, the log-mail settings pointing to a plain SMTP peer.
class NoNewCustomersTest : public test::ResolutionTest {
 protected:
  // The SMTP server is not set here: startPeer fills it in once the peer has an address.
  NoNewCustomersTest() {
    cfg.NoNewCustomers = true;
    cfg.LOGEMailAddressSender = QStringLiteral("zamo@shop.test");
    cfg.LOGEMailAddressReceiver = QStringLiteral("vertrieb@shop.test");
  }

  // Call this before the import. Recipients listed in `refuse` are rejected by the peer. The
  // ASSERT leaves only this helper when the start fails, so the calling test would still run on.
  void startPeer(const QStringList& refuse = {}) {
    SmtpPeer::Options options;
    options.refuse = refuse;
    ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
    cfg.LOGEMailSMTPServer = peer.address();
  }

  // Both flags start as true, so the check on newCustomer proves that the import itself sets it to
  // false. This holds for a refused customer and for a known one, so the helper serves both.
  QString customer(const Elements& order) {
    loadOrder(order);
    bool newCustomer = true;
    bool addressChanged = true;
    const QString result = gsImportCustomer(newCustomer, addressChanged);
    EXPECT_FALSE(newCustomer);
    return result;
  }

  SmtpPeer peer;
};

// The notice of an unknown customer: the line with the customer's data, the mail with its exact
// subject and body; a card number or IBAN in the data is masked, the order number is not.
TEST_F(NoNewCustomersTest, RefusesAnUnknownCustomerWithTheNotice) {
  startPeer();
  const int addresses = rowCount("KHKAdressen");
  const int accounts = rowCount("KHKKontokorrent");
  const qsizetype before = journal().size();
  // The calls to with() work from the inside out. None of the seven added names is in
  // evaNeumann(), so each is appended and the four original elements stay as they are.
  const Elements order =
      with(with(with(with(with(with(with(test::evaNeumann(), "EMail", "eva@example.com"), "Name2", "Praxis Neumann"),
                               "Name3", "Konto DE89 3704 0044 0532 0130 00"),
                          "Country", "DE"),
                     "AddrTelefon", "0421 12345"),
                "AddrFax", "0421 12346"),
           "BelOLPayCond", "VK");
  EXPECT_EQ(customer(order), QString());
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);
  // Looked up in the whole journal, since logSince drops trace lines.
  EXPECT_TRUE(journal().mid(before).contains(QStringLiteral("trace: Neukunde E-Mail senden")));
  // The masking keeps the spaces and the last four digits: "DE89 3704 0044 0532 0130 00" becomes
  // "**** **** **** **** **30 00". The log line ends with the city, while country, telephone, fax
  // and payment condition appear only in the mail.
  EXPECT_EQ(logSince(before),
            (QStringList{kWarning,
                         text("log: Daten des Neukunden: Shop-Bestellnummer: 5001, E-Mail-Adresse: eva@example.com, "
                              "Name1: Eva Neumann, Name2: Praxis Neumann, Name3: Konto **** **** **** **** **30 00, "
                              "Strasse: Lindenallee 5, PLZ: 28195, Ort: Bremen"),
                         kSent}));

  // The size is asserted, not just expected, because the lines below index into the list.
  const QList<test::ReceivedMail> mails = peer.mails();
  ASSERT_EQ(mails.size(), 1);
  EXPECT_EQ(mails[0].from, QStringLiteral("zamo@shop.test"));
  EXPECT_EQ(mails[0].to, QStringList{QStringLiteral("vertrieb@shop.test")});
  EXPECT_EQ(mails[0].subject,
            QStringLiteral("ZAMO Neukunden-Bestellung wurde nicht importiert, Shop-Bestellnummer: 5001"));
  ASSERT_EQ(mails[0].parts.size(), 1);
  // Lines are separated by CRLF, and none follows the last one. The expected text is pure ASCII,
  // so reading the payload as Latin-1 loses nothing.
  EXPECT_EQ(QString::fromLatin1(mails[0].parts[0].payload),
            text("Nachfolgende Bestellung eines Neukunden wurde aufgrund der Einstellung 'Keine Neukunden' nicht "
                 "importiert:\r\n"
                 "Shop-Bestellnummer: 5001\r\n"
                 "E-Mail-Adresse: eva@example.com\r\n"
                 "Name1: Eva Neumann\r\n"
                 "Name2: Praxis Neumann\r\n"
                 "Name3: Konto **** **** **** **** **30 00\r\n"
                 "Strasse: Lindenallee 5\r\n"
                 "PLZ: 28195\r\n"
                 "Ort: Bremen\r\n"
                 "Land: DE\r\n"
                 "Telefon: 0421 12345\r\n"
                 "Fax: 0421 12346\r\n"
                 "ZKD: VK"));
}

// A recognised address whose customer would need a new account: the address stays, no account is
// made, the notice goes out. A known customer is no new one.
TEST_F(NoNewCustomersTest, RefusesTheAccountOfARecognisedAddress) {
  startPeer();
  const int addresses = rowCount("KHKAdressen");
  const int accounts = rowCount("KHKKontokorrent");
  EXPECT_EQ(customer(test::lagerNord()), QString());
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);
  EXPECT_EQ(peer.mails().size(), 1);
  EXPECT_EQ(bankConnections(), QStringList());

  // Name and street are still unknown to the fixture, but the order gives debtor number 10001, and
  // that is enough to find the account. The mail count stays at 1 because the peer still holds the
  // first notice and gets no second one.
  EXPECT_EQ(customer(with(test::evaNeumann(), "DebNo", "10001")), QStringLiteral("10001"));
  EXPECT_EQ(peer.mails().size(), 1);
  EXPECT_EQ(errorLines(), QStringList());
}

// A mail that is not sent is an error of its own; the customer stays refused.
TEST_F(NoNewCustomersTest, AFailedNoticeIsAnError) {
  // The refused recipient is the receiver set in the constructor, so the notice has nobody left to
  // go to.
  startPeer({QStringLiteral("vertrieb@shop.test")});
  const qsizetype before = journal().size();
  EXPECT_EQ(customer(test::evaNeumann()), QString());
  const QStringList lines = logSince(before);
  // The three lines are the warning, the customer's data and the error. The data line is still
  // written although the mail fails.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], kWarning);
  // Only the start and the end of the error line are fixed; whatever stands between status and
  // error text is left open.
  EXPECT_TRUE(lines[2].startsWith(
      QLatin1String("log: FEHLER: EMail mit Neukunden-Info konnte nicht gesendet werden, Status:220 ")))
      << lines[2].toStdString();
  EXPECT_TRUE(
      lines[2].endsWith(QLatin1String(", Fehler:Error 550: 5.1.1 <vertrieb@shop.test>: Recipient address rejected")))
      << lines[2].toStdString();
  EXPECT_EQ(peer.mails().size(), 0);
}

// The supplier import shares the warning and the success line with the customer import but writes
// a trace line of its own. The first and last log lines are compared, which leaves the data line
// between them unchecked.
TEST_F(NoNewCustomersTest, RefusesAnUnknownSupplier) {
  startPeer();
  const int addresses = rowCount("KHKAdressen");
  const qsizetype before = journal().size();
  loadOrder(test::evaNeumann());
  bool newSupplier = true;
  bool addressChanged = true;
  EXPECT_EQ(gsImportSupplier(newSupplier, addressChanged, QString()), QString());
  EXPECT_FALSE(newSupplier);
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_TRUE(journal().mid(before).contains(QStringLiteral("trace: Neuer Lieferant E-Mail senden")));
  EXPECT_EQ(logSince(before).first(), kWarning);
  EXPECT_EQ(logSince(before).last(), kSent);
  EXPECT_EQ(peer.mails().size(), 1);
}

}  // namespace
}  // namespace zamo

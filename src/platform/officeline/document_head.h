#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

// One address of a document head, as the head table stores it (A0..., A1..., A2...).
struct DocumentAddress {
  QString title;    // Anrede
  QString name1;    // Name1
  QString name2;    // Name2
  QString name3;    // Zusatz (the ERP's name 3)
  QString street;   // Strasse
  QString zipCode;  // PLZ
  QString city;     // Ort
  QString country;  // Land

  bool operator==(const DocumentAddress&) const = default;
};

// One of the three document discounts: a percentage, or an amount when isAmount is set. The
// base it applies to is computed by the document's recalculation.
struct DocumentDiscount {
  Currency percent;  // Rabatt<n>
  Currency amount;   // RabattBetrag<n>
  bool isAmount = false;  // RabattIstBetrag<n>
  QString text;      // RabattText<n>
};

// The fields of a document head that callers set and read as they are: the document stores them
// as given (each in the head column named beside it) and checks nothing more of them than the
// database does (a text longer than its column refuses the save). Fields that the document fills
// itself are said so. Booleans are stored as -1 and 0, dates as dates, an invalid date as NULL.
struct DocumentHead {
  // Date, period and user. A period is year * 1000 + month; the years are calendar years.
  QDateTime date;                 // Belegdatum
  std::int32_t period = 0;        // Periode; filled from the date at saving when 0
  std::int32_t periodYear = 0;    // kept with the document only
  std::int16_t documentYear = 0;  // Belegjahr; filled at saving when 0 (period year, else the date's year)
  QString user;                   // Benutzer
  std::int16_t state = 0;         // Belegstatus: 0 normal, 1 parked

  // Recipient: the account (A0Empfaenger; a prospect document holds its address number as text),
  // its address and contact, the delivery address and the invoice recipient.
  QString recipientAccount;              // A0Empfaenger
  std::int32_t addressNumber = 0;        // A0AdressNr
  std::int32_t contact = 0;              // A0Ansprechpartner
  DocumentAddress mainAddress;           // A0...
  std::int32_t deliveryAddressNumber = 0;  // A1AdressNr
  std::int32_t deliveryContact = 0;      // A1Ansprechpartner
  DocumentAddress deliveryAddress;       // A1...
  QString invoiceRecipient;              // A2Empfaenger
  std::int32_t invoiceContact = 0;       // A2Ansprechpartner
  DocumentAddress invoiceAddress;        // A2...
  bool prospect = false;                 // IstInteressent
  QString prospectAccount;               // InteressentKto

  // Texts and references.
  QString matchcode;          // Matchcode
  QString processMatchcode;   // Matchcode of the document's process row
  QString referenceText;      // Referenztext (20 characters; purchase 80)
  QString referenceNumber;    // Referenznummer (20 characters; purchase 50)
  QString headText;           // Kopftext
  QString footText;           // Fusstext
  QString memo;               // Memo
  QString webCommerceId;      // WebCommerceID (sales only)
  QString assignee;           // Zessionar (purchase only)

  // Process links: the process the document joins (0: a new process when it is saved), the
  // document it refers to, the document it was made from and the ERP's link flag.
  std::int32_t processId = 0;           // KHK..BelegeVorgaenge.VorID
  std::int32_t referencedDocument = 0;  // RefBelID
  std::int32_t predecessorDocument = 0;  // VorgaengerBelID
  std::int16_t linkFlag = 0;            // Verknuepfung

  // Currency, prices and taxation.
  QString currencyCode;          // WKz
  double exchangeRate = 1.0;     // Kurs
  bool pricesIncludeTax = false;  // Preiskennzeichen
  std::int16_t taxation = 1;     // Besteuerung; a new document is domestic until its account says otherwise
  QString euCountry;             // EULand
  QString euVatId;               // EUUStID
  std::int32_t priceList = 0;    // Preisliste
  Currency customerDiscount;     // Rabattsatz: the account's discount rate in percent
  QString paymentCondition;      // Zahlungskond
  std::array<DocumentDiscount, 3> discounts;  // Rabatt1 ... Rabatt3

  // Shipping and booking data.
  QString carrier;                // Versand
  QString deliveryCondition;      // Lieferbedingung
  QDateTime deliveryDate;         // Liefertermin
  std::int32_t deliveryDateKey = 0;  // LieferterminKz
  QString language;               // Sprache
  QString formVariant;            // Formularvariante
  QString representative;         // Vertreter
  QString analysisFlag;           // Auswertungskennzeichen
  QString costCentre;             // Kostenstelle
  QString costObjective;          // Kostentraeger
  std::int32_t journal = 0;       // Buchungskreis
  QString intraBusinessType;      // Geschaeftsart
  QString intraTrafficType;       // Verkehrszweig
};

}  // namespace zamo::ol

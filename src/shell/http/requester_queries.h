#pragma once

#include <QString>
#include <cstdint>

namespace zamo::http {

// The HTTP requester's ERP queries: stock figures and the sales price of an article variant. Each
// works on the parameter region of a request (http_request.h) under the ERP login of the request
// and returns the reply text; an error of the ERP or the database raises zamo::Error, which the
// caller turns into the "Unknown Error" reply.
//
// Values from the request go into SQL only through the quoting helper (article and product
// number) or as the 32-bit number they were converted to (variant).

// The article variant a request names.
struct ArticleKey {
  QString articleNumber;
  std::int32_t variant = 0;
};

// Reads Artikelnummer and AuspraegungID (converted by the conversion helper; a text that is not a
// number raises). When the article variants have the user field USER_Produktnummer and the
// request gives Produktnummer, the product number decides instead: article number and variant
// come from the KHKArtikelVarianten row of the current Mandant with that product number; no such
// row gives an empty article number.
ArticleKey resolveArticle(const QString& region);

// GETLB ("Lagerbestand"), GETLBV ("LagerbestandVerfuegbar") and GETLBD (stock plus the quantities
// of KHKDispoArtikel due by now). `function` is the function's name in upper case. Without an
// article number: "ERROR: ZAMO HTTP-Requester - <function>-Parameter fehlt: Artikelnummer". GETLB
// and GETLBV give the empty text for a variant that does not exist, GETLBD gives "0".
QString stockReply(const QString& function, const QString& region);

// GETPREIS: the sales price of one unit for an account (Konto, else OLTemplateDebNo) and a
// quantity (Menge, 0 counting as 1), net or with Brutto gross, determined by a sales document
// of type "VVA" dated today that is built in memory and never saved. The price less the
// position's discount amount when the position has a discount. Failures give "ERROR: ZAMO
// HTTP-Requester - GETPREIS: Preisermittlung fehlgeschlagen (n)": (1) the document could not be
// initialised, (2) the account was refused (the reply is then this text), (3) the article was
// refused. An account that was accepted but left the document without recipient gives the empty
// text.
QString priceReply(const QString& region);

}  // namespace zamo::http

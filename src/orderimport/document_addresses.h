#pragma once

namespace zamo {

namespace ol {
class Document;
}

// Fills the main and delivery address of a new document from the current order, after the
// account (or a prospect's address) has set them to the stored ones. Sales and purchase documents
// (gbEKBeleg) alike, except where said.
//
// An address group is complete when its Name1, Street, ZIPCode and City are given. A group taken
// from the order writes all eight fields (an element not given empties its field), each cut to
// the width of its address column (partners/address_fields.h) and then trimmed; only the country
// falls back as said below.
//
// 1. A complete order address (no prefix) whose ZIPCode, Street, Name3, Name2 or Name1 differs
//    from the document's main address (exact comparison of the texts as the order gives them)
//    replaces the main address (country: Country, else the Mandant's own country) and is copied
//    into the delivery address.
// 2. DAReferenceID given: the delivery address becomes the stored delivery address (a Kategorie 41
//    link of the Mandant, any account) whose Verweis or whose address Referenz equals the reference
//    (the Verweis compared ignoring letter case); where several match, the lowest address id. Its
//    fields are taken uncut, the delivery title stays, its address number becomes the document's
//    delivery address number. A country other than the main address's gives "WARNUNG: Lieferanschrift
//    über <DAReferenceID> ermittelt und eingetragen, abweichendes Länderkürzel ...". None found:
//    one trace line, the DA elements are ignored.
//    Otherwise a complete DA group becomes the delivery address (country: DACountry, else the main
//    address's), and for a sales document of an account (3) follows.
// 3. With SaveDeliveryAddress, a delivery address that differs from the main address (title aside)
//    is kept with the account (gbCreateDeliveryAddress); then the delivery address that address
//    recognition finds linked to the account becomes the document's delivery address number. A
//    prospect's document has no account: nothing is kept or linked for it.
// 4. Sales documents: a complete Inv group replaces the main address (country: InvCountry, else
//    Country, else empty); the delivery address stays.
//
// No error handling of its own: an error of the document, the query or a called service reaches
// the caller (whose error tail ends the import), with what was written so far left on the
// document. Needs a login and the current order.
void SetBelegAddresses(ol::Document& document);

}  // namespace zamo

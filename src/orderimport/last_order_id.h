#pragma once

namespace zamo {

// Which stored sales orders move LastOrderID of [SellOrderImport].
//
// The key says which of the shop's orders the fetch already has: the fetch by URL asks the shop
// for the orders after "$LastOrderID$". An order that reached the order folder another way (the
// pickup folder, an FTP server, a CSV file, a file put there by a person or another program)
// numbers its orders in a range of its own; moved to such an id, the next fetch would ask the
// shop for orders after it and pass over the shop's own orders below it, for good and without a
// line. So where the shop's orders are fetched, only the orders of the fetch's answer files move
// the key; where no fetch is configured, every stored sales order moves it, since status URL
// templates and commands may use "$LastOrderID$" for their own ends.

// Whether the run fetches the shop's orders: XMLHTTPAddress of [SellOrderImport] is set (a URL,
// or "{PLENTY}" for the connector).
bool shopOrdersFetched();

// What the import run says of the order file it is about to load: whether it is an answer of the
// shop's fetch. It holds for every order of that file, until the next call. False at program start
// and after resetOrderImportState (order_document.h).
void setOrderFileFromShopFetch(bool fromShopFetch);

// Whether the sales order stored now moves LastOrderID: every one while no fetch is configured,
// else only one of a file the import run named as the fetch's answer.
bool storedOrderMovesLastOrderID();

}  // namespace zamo

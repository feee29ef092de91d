#pragma once

#include <QString>

namespace zamo::http {

// The one page every answer of the web interface is. The page is one line of HTML (no line breaks
// of its own) that shows the program's title, its copyright line, the shop (Shopname, ShopID), the
// current log file gsLogFile, the message and, when the text is not empty, the text, separated by
// horizontal rules: five rules without a text, six with one, the closing rule included.
//
// Every text that goes into the page (the settings, the file name, the message and the text, which
// hold the function name as a client wrote it, log lines and the run log) passes pageText first, so
// nothing a client, a shop or an order wrote becomes markup.

// The page for a message and an optional text.
QString BuildWebPage(const QString& message, const QString& text);

// The text as page content: "&", "<", ">" and '"' as character references (no text goes into an
// attribute), then every CR LF as "<br>". The page is sent in Windows-1252: a character the code page cannot hold goes in as a
// numeric character reference, so the browser shows it instead of a "?".
QString pageText(const QString& text);

}  // namespace zamo::http

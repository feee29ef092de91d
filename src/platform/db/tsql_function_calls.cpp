// CONVERT, CAST, DATEADD, DATEDIFF and DATEPART take a type or a date part where SQLite expects
// an expression; the translation passes it as a text to the module's functions instead.
#include "platform/db/tsql_convert_type.h"
#include "platform/db/tsql_date_parts.h"
#include "platform/db/tsql_rewrites.h"

namespace zamo::db::tsql {
namespace {

using sql::Token;
using sql::TokenKind;

QString quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// The first "," at the top of the parentheses open..close; -1 when there is none.
int topComma(const TokenEditor& e, int open, int close) {
  // Only commas one level below the "(" count: in CONVERT(decimal(10,2), x) the one between 10 and
  // 2 is deeper and is passed over.
  for (int j = e.nextSig(open); j >= 0 && j < close; j = e.nextSig(j)) {
    if (e[j].isPunct(',') && e[j].depth == e[open].depth + 1) return j;
  }
  return -1;
}

// The type written in tokens from..to (inclusive), as convertTypeNamed reads it.
QString typeText(const TokenEditor& e, int from, int to) {
  QString out;
  // A quoted type counts by its bare name, so [int] reads as int.
  for (int j = from; j >= 0 && j <= to; j = e.nextSig(j)) out += e[j].kind == TokenKind::QuotedName ? e[j].name() : e[j].text;
  return out;
}

// Replaces the type in tokens from..to by its text in quotes, put behind the "(" at open.
bool passType(TokenEditor& e, int open, int from, int to, QString& text) {
  text = typeText(e, from, to);
  // Checked before any token is touched, so a refused type leaves the call as written and only
  // sets the error, unless an earlier one stands.
  const auto type = convertTypeNamed(text);
  if (!type) {
    if (e.error.isEmpty()) {
      e.error = QStringLiteral("CONVERT und CAST in den Typ '%1' werden auf der eingebetteten Datenbank nicht "
                               "unterstützt")
                    .arg(text.simplified());
    }
    return false;
  }
  text = quoted(text.simplified());
  e.drop(from, to);
  // The "(" itself is never dropped, so the text lands as first argument: apart from blanks,
  // CONVERT(int, x) becomes zamo_convert('int', x). The original comma and any further arguments
  // stay.
  e[open].after += text;
  return true;
}

void rewriteConvert(TokenEditor& e, int name, int open, int close) {
  const int comma = topComma(e, open, close);
  const int first = e.nextSig(open);
  if (comma < 0 || first < 0 || first >= comma) return;
  QString text;
  if (!passType(e, open, first, e.prevSig(comma), text)) return;
  e[name].text = QStringLiteral("zamo_convert");
}

void rewriteCast(TokenEditor& e, int name, int open, int close) {
  int as = -1;
  for (int j = e.nextSig(open); j >= 0 && j < close; j = e.nextSig(j)) {
    // No break, so the last AS at this level counts. The AS of a nested CAST is deeper and is left
    // to its own rewrite.
    if (e[j].isWord(QLatin1StringView("AS")) && e[j].depth == e[open].depth + 1) as = j;
  }
  const int type = as >= 0 ? e.nextSig(as) : -1;
  if (type < 0 || type >= close || as == e.nextSig(open)) return;
  QString text;
  if (!passType(e, open, type, e.prevSig(close), text)) return;
  e.drop(as, as);
  // Must follow passType, which puts the type behind the same "(": CAST(x AS int) becomes
  // zamo_convert('int', x).
  e[open].after += QStringLiteral(", ");
  e[name].text = QStringLiteral("zamo_convert");
}

void rewriteDatePart(TokenEditor& e, int name, int open, DatePartFunction function) {
  const int part = e.nextSig(open);
  const int comma = part >= 0 ? e.nextSig(part) : -1;
  // Only a bare word is taken as a date part; a call with anything else there is left unchanged.
  if (part < 0 || e[part].kind != TokenKind::Word || comma < 0 || !e[comma].isPunct(',')) return;
  if (!datePartAllowed(function, datePartNamed(e[part].text))) {
    if (e.error.isEmpty()) e.error = QString::fromLatin1(datePartError(function)).arg(e[part].text);
    return;
  }
  // The kind changes with the text, so later searches no longer take the part for a name.
  e[part].kind = TokenKind::String;
  e[part].text = quoted(e[part].text);
  e[name].text = QStringLiteral("zamo_") + e[name].text.toLower();
}

}  // namespace

void rewriteFunctionCalls(TokenEditor& e) {
  // Goes on with the token after the function name, not after the call, so calls nested in the
  // arguments are rewritten too.
  for (int i = e.nextSig(-1); i >= 0; i = e.nextSig(i)) {
    if (!e[i].isWordIn({"CONVERT", "CAST", "DATEADD", "DATEDIFF", "DATEPART"})) continue;
    const int open = e.nextSig(i);
    // A name behind a dot, as in dbo.convert(...), is qualified and not the built-in function.
    if (open < 0 || !e[open].isPunct('(') || e.sigIs(e.prevSig(i), [](const Token& p) { return p.isPunct('.'); })) {
      continue;
    }
    const int close = e.matching(open);
    // For an unclosed "(" matching gives the last token, which need not be a parenthesis.
    if (!e[close].isPunct(')')) continue;
    if (e[i].isWord(QLatin1StringView("CONVERT"))) {
      rewriteConvert(e, i, open, close);
    } else if (e[i].isWord(QLatin1StringView("CAST"))) {
      rewriteCast(e, i, open, close);
    } else {
      rewriteDatePart(e, i, open,
                      e[i].isWord(QLatin1StringView("DATEADD"))    ? DatePartFunction::DateAdd
                      : e[i].isWord(QLatin1StringView("DATEDIFF")) ? DatePartFunction::DateDiff
                                                                   : DatePartFunction::DatePart);
    }
  }
}

}  // namespace zamo::db::tsql

// The text functions of T-SQL on the embedded database and SQL Server's LIKE, and the
// registration of every T-SQL function of the module.
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/tsql_function_support.h"
#include "platform/db/tsql_functions.h"
#include "platform/text/letter_case.h"

namespace zamo::db {
namespace tsql {
namespace {

std::vector<char32_t> codePoints(const QString& s) {
  std::vector<char32_t> out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (char32_t c : s.toUcs4()) out.push_back(c);
  return out;
}

char32_t fold(char32_t c) { return QChar::toCaseFolded(c); }

// Letter case as LIKE ignores it. The Kelvin sign and the long s stay themselves instead of
// becoming "k" and "s": then no character beyond ASCII matches an ASCII letter, and a range over
// a pattern's ASCII prefix finds every row the pattern matches (the translation adds one so that
// an index serves prefix searches).
char32_t likeFold(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
  const char32_t f = QChar::toCaseFolded(c);
  return f < 0x80 && c >= 0x80 ? c : f;
}

void isNullFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto s = textArg(argv[0]);
  if (!s) return sqlite3_result_null(ctx);
  qsizetype n = s->size();
  while (n > 0 && s->at(n - 1) == u' ') --n;
  sqlite3_result_int64(ctx, n);
}

void leftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  const QString s = *textArg(argv[0]);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) {
    return sqlite3_result_error(ctx,
                                left ? "Invalid length parameter passed to the left function."
                                     : "Invalid length parameter passed to the right function.",
                                -1);
  }
  resultText(ctx, left ? s.left(static_cast<qsizetype>(n)) : s.right(static_cast<qsizetype>(n)));
}

void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, true); }
void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, false); }

void charIndexFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::vector<char32_t> find = codePoints(*textArg(argv[0]));
  const std::vector<char32_t> in = codePoints(*textArg(argv[1]));
  std::size_t start = 0;
  if (argc > 2) {
    const sqlite3_int64 s = sqlite3_value_int64(argv[2]);
    start = s > 1 ? static_cast<std::size_t>(s - 1) : 0;
  }
  if (find.empty()) return sqlite3_result_int64(ctx, 0);
  for (std::size_t i = start; i + find.size() <= in.size(); ++i) {
    std::size_t k = 0;
    while (k < find.size() && fold(in[i + k]) == fold(find[k])) ++k;
    if (k == find.size()) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i + 1));
  }
  sqlite3_result_int64(ctx, 0);
}

// The text of an argument as code points, into `out` (kept by the caller, so that a row costs no
// allocation). UTF-8 is decoded here; a text that is not valid UTF-8 takes the way through
// QString, so that it reads as everywhere else. False for NULL.
bool codePointsOf(sqlite3_value* v, std::vector<char32_t>& out) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  out.clear();
  for (int i = 0; i < n;) {
    const unsigned char b = p[i];
    int extra = 0;
    char32_t c = b;
    if (b >= 0xc2 && b < 0xe0) {
      extra = 1;
      c = b & 0x1f;
    } else if (b >= 0xe0 && b < 0xf0) {
      extra = 2;
      c = b & 0x0f;
    } else if (b >= 0xf0 && b < 0xf5) {
      extra = 3;
      c = b & 0x07;
    } else if (b >= 0x80) {
      extra = -1;
    }
    bool valid = extra >= 0 && i + extra < n;
    for (int k = 1; valid && k <= extra; ++k) {
      valid = (p[i + k] & 0xc0) == 0x80;
      c = (c << 6) | (p[i + k] & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
    valid = valid && !(extra == 2 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) &&
            !(extra == 3 && (c < 0x10000 || c > 0x10ffff));
    if (!valid) {
      const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
      out.clear();
      for (const char32_t u : text.toUcs4()) out.push_back(u);
      return true;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return true;
}

// A text of ASCII only is changed in place of its bytes: nearly every value the program compares
// is, and the way through QString cost most of a search over many rows.
void changeCase(sqlite3_context* ctx, sqlite3_value* v, bool upper) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  thread_local std::string ascii;
  ascii.assign(p, static_cast<std::size_t>(n));
  for (char& c : ascii) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      const QString s = QString::fromUtf8(p, n);
      return resultText(ctx, upper ? text::upperEachCharacter(s) : text::lowerEachCharacter(s));
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  sqlite3_result_text(ctx, ascii.data(), n, SQLITE_TRANSIENT);
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { changeCase(ctx, argv[0], false); }

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { changeCase(ctx, argv[0], true); }

// A LIKE pattern compiled into elements that each match one character, or any run of them.
struct LikeElement {
  enum class Kind { Char, Any, Run, Set } kind = Kind::Char;
  char32_t c = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // folded bounds, inclusive

  bool matches(char32_t ch) const {
    const char32_t f = likeFold(ch);
    switch (kind) {
      case Kind::Char:
        return f == c;
      case Kind::Any:
        return true;
      case Kind::Set: {
        bool in = false;
        for (const auto& [lo, hi] : ranges) {
          if (f >= lo && f <= hi) in = true;
        }
        return in != negated;
      }
      case Kind::Run:
        break;
    }
    return false;
  }
};

using LikePattern = std::vector<LikeElement>;

LikeElement likeElement(LikeElement::Kind kind, char32_t c = 0) {
  LikeElement e;
  e.kind = kind;
  e.c = c;
  return e;
}

LikePattern compileLike(const std::vector<char32_t>& p, std::optional<char32_t> escape) {
  LikePattern out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    if (escape && c == *escape && i + 1 < p.size()) {
      out.push_back(likeElement(LikeElement::Kind::Char, likeFold(p[++i])));
    } else if (c == U'%') {
      if (out.empty() || out.back().kind != LikeElement::Kind::Run) out.push_back(likeElement(LikeElement::Kind::Run));
    } else if (c == U'_') {
      out.push_back(likeElement(LikeElement::Kind::Any));
    } else if (c == U'[') {
      // A class up to the next "]"; without one the "[" is an ordinary character.
      std::size_t close = i + 1;
      if (close < p.size() && p[close] == U'^') ++close;
      if (close < p.size()) ++close;  // a "]" right after "[" or "[^" belongs to the class
      while (close < p.size() && p[close] != U']') ++close;
      if (close >= p.size()) {
        out.push_back(likeElement(LikeElement::Kind::Char, likeFold(c)));
        continue;
      }
      LikeElement set = likeElement(LikeElement::Kind::Set);
      std::size_t k = i + 1;
      if (p[k] == U'^' && k + 1 < close) {
        set.negated = true;
        ++k;
      }
      for (; k < close; ++k) {
        if (k + 2 < close && p[k + 1] == U'-') {
          set.ranges.emplace_back(likeFold(p[k]), likeFold(p[k + 2]));
          k += 2;
        } else {
          set.ranges.emplace_back(likeFold(p[k]), likeFold(p[k]));
        }
      }
      out.push_back(std::move(set));
      i = close;
    } else {
      out.push_back(likeElement(LikeElement::Kind::Char, likeFold(c)));
    }
  }
  return out;
}

// Every element but Run matches exactly one character, so a greedy walk that falls back to
// the last Run is exact.
bool matchLike(const LikePattern& p, const std::vector<char32_t>& s) {
  std::size_t pi = 0;
  std::size_t si = 0;
  std::size_t runP = std::string::npos;
  std::size_t runS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi].kind == LikeElement::Kind::Run) {
      runP = pi++;
      runS = si;
    } else if (pi < p.size() && p[pi].matches(s[si])) {
      ++pi;
      ++si;
    } else if (runP != std::string::npos) {
      pi = runP + 1;
      si = ++runS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].kind == LikeElement::Kind::Run) ++pi;
  return pi == p.size();
}

// A compiled pattern with the escape character it was compiled for.
struct CompiledLike {
  LikePattern pattern;
  std::optional<char32_t> escape;
};

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::optional<char32_t> escape;
  if (argc > 2) {
    const std::vector<char32_t> e = codePoints(*textArg(argv[2]));
    if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    escape = e.front();
  }
  thread_local std::vector<char32_t> text;
  codePointsOf(argv[1], text);
  // A constant pattern is compiled once per statement (SQLite drops what is kept for argument 0
  // when that argument changes).
  if (const auto* kept = static_cast<const CompiledLike*>(sqlite3_get_auxdata(ctx, 0)); kept && kept->escape == escape) {
    return sqlite3_result_int(ctx, matchLike(kept->pattern, text) ? 1 : 0);
  }
  std::vector<char32_t> pattern;
  codePointsOf(argv[0], pattern);
  auto fresh = std::make_unique<CompiledLike>(CompiledLike{compileLike(pattern, escape), escape});
  const bool match = matchLike(fresh->pattern, text);
  sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<CompiledLike*>(p); });
  sqlite3_result_int(ctx, match ? 1 : 0);
}

const FunctionSpec kTextFunctions[] = {
    {"zamo_isnull", 2, isNullFunction, true},  {"len", 1, lenFunction, true},
    {"zamo_left", 2, leftFunction, true},      {"zamo_right", 2, rightFunction, true},
    {"charindex", 2, charIndexFunction, true}, {"charindex", 3, charIndexFunction, true},
    {"lower", 1, lowerFunction, true},         {"upper", 1, upperFunction, true},
    {"like", 2, likeFunction, true},           {"like", 3, likeFunction, true},
};

}  // namespace

std::span<const FunctionSpec> textFunctions() { return kTextFunctions; }

}  // namespace tsql

int registerTsqlFunctions(sqlite3* db) {
  for (const auto functions : {tsql::textFunctions(), tsql::arithmeticFunctions(), tsql::dateFunctions(),
                               tsql::convertFunctions()}) {
    for (const tsql::FunctionSpec& f : functions) {
      const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
      const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
  }
  return SQLITE_OK;
}

}  // namespace zamo::db

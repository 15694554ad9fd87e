#include "script/tokenizer.h"

#include <cstring>

namespace script {
namespace {

// Bytes are compared as signed characters, so every byte from 128 up is "other".
bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '[' || c == ']' || c == '.' || c == '+' || c == '-';
}
bool isOperatorChar(char c) {
  return c == '=' || c == '!' || c == '<' || c == '>';
}
bool isSingleChar(char c) {
  return c == ':' || c == ',' || c == '(' || c == ')';
}
bool isQuote(char c) {
  return c == '"' || c == '\'';
}
bool endsStatement(const char* p) {
  return *p == '\0' || *p == '\n' || *p == '\r' || *p == ';' || (p[0] == '/' && p[1] == '/');
}
bool isSeparator(const char* p) {
  return !endsStatement(p) && !isWordChar(*p) && !isOperatorChar(*p) && !isSingleChar(*p) &&
         !isQuote(*p) && *p != '/';
}

// One token found by the scanner: its text is [start, start + length).
struct Span {
  const char* start;
  int length;
};

// Scans the token at p (separators already skipped, not at the end of the statement) and
// returns where the next scan starts. A token that does not advance (a lone '/', or a quote
// when quotes are not recognised) is empty and returns p itself.
const char* scanToken(const char* p, bool quotes, Span* token) {
  const char* q = p;
  if (isSingleChar(*p)) {
    *token = {p, 1};
    return p + 1;
  }
  if (quotes && isQuote(*p)) {
    ++q;
    const char* start = q;
    while (*q != '\0' && !isQuote(*q)) ++q;
    *token = {start, static_cast<int>(q - start)};
    return *q != '\0' ? q + 1 : q;
  }
  if (isWordChar(*p)) {
    while (isWordChar(*q)) ++q;
  } else if (isOperatorChar(*p)) {
    while (isOperatorChar(*q)) ++q;
  }
  *token = {p, static_cast<int>(q - p)};
  return q;
}

const char* skipSeparators(const char* p) {
  while (isSeparator(p)) ++p;
  return p;
}

void copyToken(const Span& token, char* out) {
  int length = token.length < TokenSize - 1 ? token.length : TokenSize - 1;
  std::memcpy(out, token.start, static_cast<size_t>(length));
  out[length] = '\0';
}

}  // namespace

bool getToken(const char* text, int k, char* out) {
  out[0] = '\0';
  if (k < 0) return false;
  const char* p = text;
  Span token{p, 0};
  for (int index = 0;; ++index) {
    p = skipSeparators(p);
    if (endsStatement(p)) return false;
    const char* next = scanToken(p, true, &token);
    if (index == k) break;
    if (next == p) {
      // A token that does not advance repeats for every later index: all are empty.
      token = {p, 0};
      break;
    }
    p = next;
  }
  copyToken(token, out);
  // Only a quoted token can begin with a terminator; it ends the statement.
  return !endsStatement(out) || out[0] == '\0';
}

void splitTokens(const char* text, int n, char (*slots)[TokenSize]) {
  const char* p = text;
  int stored = 0;
  while (stored < n) {
    p = skipSeparators(p);
    if (endsStatement(p)) break;
    Span token{p, 0};
    p = scanToken(p, false, &token);
    copyToken(token, slots[stored++]);
  }
  slots[stored][0] = '\0';
}

bool equalsIgnoreCase(const char* a, const char* b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace script

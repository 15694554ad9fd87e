#pragma once
// The two tokenizers of the script text. Both stop at the end of the statement: LF, CR,
// ';', "//" or the end of the text. Words are runs of 0-9 a-z A-Z _ [ ] . + -, operator
// tokens runs of = ! < >, and : , ( ) are tokens by themselves; every other byte (bytes
// above 127 included) separates tokens. A single '/' gives an empty token and stops the
// scan there, so every later token of that statement is empty too.

namespace script {

// Bytes of a token buffer: tokens are cut to 127 characters and a NUL.
constexpr int TokenSize = 128;

// The statement tokenizer: stores token k (from 0) of the statement starting at text into
// out (TokenSize bytes). False, with out empty, when the statement has fewer than k + 1
// tokens. A quote (" or ') starts a quoted token running to the next quote of either kind;
// a quoted token whose text begins with LF, CR, ';' or "//" is stored in out but reported
// false (the end of the statement).
bool getToken(const char* text, int k, char* out);

// The declaration splitter: stores up to n tokens of the statement into slots[0..n-1] and
// an empty string into the slot after the last one stored (slots needs n + 1 entries).
// Quotes are not recognised: a quote acts like a single '/'.
void splitTokens(const char* text, int n, char (*slots)[TokenSize]);

// ASCII comparison without regard to case (keywords, command and warp names).
bool equalsIgnoreCase(const char* a, const char* b);

}  // namespace script

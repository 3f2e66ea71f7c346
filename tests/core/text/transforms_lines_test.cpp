#include "transforms_test_support.h"

using namespace vd;
using std::nullopt;

TEST(TransformsLines, Table) {
  expectTable({
      {" \t\n a b \r\n\u2028\u00a0", "trim", "a b"},
      {"\u3000x\u0085", "trim", "x"},
      {" \u0301x", "trim", " \u0301x"},  // a space carrying a mark is no blank
      {"", "trim", ""},
      {"a \t  b\n\nc", "squeeze", "a b\n\nc"},
      {"a\u00a0\u00a0b", "squeeze", "a\u00a0\u00a0b"},  // other spaces left alone
      {"a  \u0301b", "squeeze", "a  \u0301b"},
      {"a\n  \nb", "oneline", "a  b"},
      {"a\r\nb", "oneline", "a b"},
      {"  a \u2029 b\u000b\fc ", "oneline", "a b c"},
      {"", "oneline", ""},
      {"a\n \n\nb", "blank", "a\nb"},
      {"a\r\n \r\nb", "blank", "a\r\n \r\nb"},  // CR LF does not cut here
      {"\n\n", "blank", ""},
      {"b\na\n", "sortlines", "\na\nb"},
      {"file10\nfile9", "sortlines", "file9\nfile10"},
      {"b\nA\na\nB", "sortlines", "a\nA\nb\nB"},
      {"éclair\nzebra\neclair", "sortlines", "eclair\néclair\nzebra"},
      {"file10\nfile9", "sortdesc", "file10\nfile9"},
      {"x\ny\nx", "sortdesc", "y\nx\nx"},
      {"a\nb\na\nA", "unique", "a\nb\nA"},
      {"caf\u00e9\ncafe\u0301\ncafe", "unique", "caf\u00e9\ncafe"},
      {"a\r\na\n", "unique", "a\r\na\n"},  // "a\r" and "a" differ
      {"a\nb\nc", "reverse", "c\nb\na"},
      {"a\n", "reverse", "\na"},
      {"", "shuffle", "1. "},
      {"a\n\nb", "shuffle", "1. a\n2. \n3. b"},
      {"a\n", "quote", "> a\n> "},
      {"a\n\n b", "bullets", "- a\n-  b"},
      {"", "bullets", ""},
      {" a \n\n b", "csvline", "a, b"},
      {"a\r\nb", "csvline", "a\r, b"},
      {"a, ,b", "split", "a\n\nb"},
      {"x,\u0301y", "split", "x,\u0301y"},  // a comma carrying a mark is no comma
      {"a,\nb", "split", "a\n\nb"},
  });
}

TEST(TransformsLines, EmojiAndMarksAreSingleCharacters) {
  expectTable({
      {"👍🏽👍🏽", "count", "1 words, 1 lines, 2 characters"},
      {"e\u0301\r\n", "count", "1 words, 2 lines, 2 characters"},
      {"🇩🇪 \u00a0x", "count", "2 words, 1 lines, 4 characters"},
      {"👍🏽\n👋🏿", "reverse", "👋🏿\n👍🏽"},
  });
}

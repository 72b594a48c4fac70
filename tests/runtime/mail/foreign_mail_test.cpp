// Mail other programs wrote, read as a mail reader reads it. The messages are our own, each
// showing one way real mailers and hand-made files stray from the standard.

#include <gtest/gtest.h>

#include "runtime/mail/mime_reader.h"
#include "runtime/text/charset.h"

namespace trv::mail {
namespace {

// Each case is one whole message as raw bytes; parseMail must accept it and give the expected
// subject, From address and chosen text. Several expected strings are split into two literals
// because a hex escape takes every hex digit after it, so "A\xffB" would be read as a single
// escape.
TEST(ForeignMail, ReadAsAMailReaderReadsIt) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* subject;
    const char* from;  // "" when none
    const char* text;
  } cases[] = {
      {"first header line begins with a blank (dropped, as readers do)",
       " Subject: hi\nFrom: Ann <ann@example.com>\n\nbody\n", "", "ann@example.com", "body\n"},
      {"no empty line before a multipart's first boundary",
       "From: a@example.com\nSubject: s\nMIME-Version: 1.0\nContent-Type: multipart/alternative;"
       " boundary=\"XX\"\n--XX\nContent-Type: text/plain\n\nplain text\n--XX\nContent-Type: "
       "text/html\n\n<p>html</p>\n--XX--\n",
       "s", "a@example.com", "plain text"},
      {"no empty line before a plain body",
       "From: a@example.com\r\nSubject: s\r\nThe printer is down.\r\nAgain.\r\n", "s",
       "a@example.com", "The printer is down.\nAgain.\n"},
      {"HTML alone: white space collapses, <pre> keeps its lines",
       "From: a@example.com\nSubject: s\nContent-Type: text/html\n\n<html>\n  <body>\n    "
       "<p>Hello\n       world</p>\n<pre>a  b\nc</pre>\n  </body></html>\n",
       "s", "a@example.com", "Hello world\na  b\nc"},
      {"8-bit text labelled ASCII is read as unlabelled text",
       "From: a@example.com\nSubject: s\nContent-Type: text/plain; charset=us-ascii\n\n"
       "caf\xc3\xa9 x\n",
       "s", "a@example.com", "caf\xc3\xa9 x\n"},
      {"a charset of 7-bit bytes is converted, not shown raw",
       "From: a@example.com\nSubject: s\nContent-Type: text/plain; charset=ISO-2022-JP\n\n"
       "\x1b$B$3$s$K$A$O\x1b(B x\n",
       "s", "a@example.com", "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf x\n"},
      {"a byte a legacy charset cannot read is marked, the rest read",
       "From: a@example.com\nSubject: s\nContent-Type: text/plain; charset=iso-8859-5\n\n"
       "\xbf\xc0 x\n",
       "s", "a@example.com", "\xd0\x9f\xd0\xa0 x\n"},
      {"a byte the label's charset cannot read is marked, not dropped",
       "From: a@example.com\nSubject: s\nContent-Type: text/plain; charset=utf-8\n\nA\xff"
       "B\n",
       "s", "a@example.com",
       "A\xef\xbf\xbd"
       "B\n"},
  };
  for (const Case& c : cases) {
    const auto m = parseMail(c.bytes);
    // ASSERT ends the whole test at the first case that does not parse, since the checks after it
    // dereference m.
    ASSERT_TRUE(m.has_value()) << c.name;
    EXPECT_EQ(m->subject, c.subject) << c.name;
    // from is optional, so a message without a sender compares as the empty string.
    EXPECT_EQ(m->from ? m->from->address : "", c.from) << c.name;
    EXPECT_EQ(m->text, c.text) << c.name;
  }
}

TEST(ForeignMail, TextWithoutAnyHeaderIsNoMessageButCanBeRead) {
  const char* bytes = "Hello there\nthis is text\n";
  // parseMail refuses bytes with no header at all, while parseMailOrText falls back to a message
  // whose text is the input unchanged, with no subject and no sender.
  EXPECT_FALSE(parseMail(bytes).has_value());  // never sent on from an outbox
  const ParsedMail m = parseMailOrText(bytes);
  EXPECT_EQ(m.subject, "");
  EXPECT_FALSE(m.from.has_value());
  EXPECT_EQ(m.text, bytes);
}

// The subject is an RFC 2047 Q-encoded word, where "_" stands for a space; text::fromUtf8 turns
// the parsed UTF-8 into a narrower charset, and each character that charset cannot hold becomes
// one "?".
TEST(ForeignMail, CharactersTheRecordsCannotHoldAreMarked) {
  const auto m = parseMail(
      "From: a@example.com\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe_=E4=B8=AD?=\nContent-Type: "
      "text/plain; charset=iso-8859-5\n\nA\xbf\xc0 x\n");
  ASSERT_TRUE(m.has_value());
  // The two accented letters survive and the last character becomes "?"; the literal is split so
  // that \xdf is not read together with the following "e" as one escape.
  EXPECT_EQ(text::fromUtf8(m->subject),
            "Gr\xfc\xdf"
            "e ?");
  // Each of the two characters after "A" that the narrower charset lacks becomes its own "?".
  EXPECT_EQ(text::fromUtf8(m->text), "A?? x\n");
}

}  // namespace
}  // namespace trv::mail

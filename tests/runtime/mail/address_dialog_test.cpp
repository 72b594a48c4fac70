// The address book shown by a program of its own: the request and answer on the wire, and the
// program run as a child that may answer, cancel, fail or end early.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "runtime/mail/address_dialog_wire.h"
#include "runtime/mail/process_address_dialogs.h"
#include "tests/support/temp_dir.h"

namespace trv::mail {
namespace {

// The names hold a tab, a backslash, a newline and a raw high byte, so encoding must escape its
// own separators and carry other bytes through.
AddressRequest sampleRequest() {
  AddressRequest r;
  r.caption = "Address To:";
  r.editFields = 3;
  r.maxRecipients = 7;
  r.initial = {{0, kMapiTo, "Ann\tClient", "ann@example.com", ""}};
  r.book = {{"M\xfcller, \\J\n", "mueller@example.com"}, {"bob@example.com", "bob@example.com"}};
  return r;
}

TEST(AddressDialogWire, RequestsAndAnswersComeBackAsTheyWent) {
  const AddressRequest sent = sampleRequest();
  // A request that was encoded and then decoded must come back equal field by field.
  const auto got = decodeAddressRequest(encodeAddressRequest(sent));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->caption, sent.caption);
  EXPECT_EQ(got->editFields, sent.editFields);
  EXPECT_EQ(got->maxRecipients, sent.maxRecipients);
  EXPECT_EQ(got->initial, sent.initial);
  EXPECT_EQ(got->book, sent.book);

  // A carriage return and newline inside a name must survive the round trip too.
  const std::vector<MapiRecipDesc> chosen = {{0, kMapiCc, "Bob\r\nB", "bob@example.com", ""}};
  EXPECT_EQ(decodeAddressAnswer(encodeAddressAnswer(chosen)), chosen);
  // A cancelled answer (nullopt) round-trips as nullopt, apart from any list of recipients.
  EXPECT_EQ(decodeAddressAnswer(encodeAddressAnswer(std::nullopt)), std::nullopt);
}

TEST(AddressDialogWire, RefusesWhatItDidNotWrite) {
  // Each text is one the encoder would not produce: empty, with no request line first, a line of
  // unknown kind, or a bad escape; all must be refused.
  for (const char* text : {"", "entry\ta\tb\n", "request\tx\t9\t\t1\n", "request\tx\t1\t\t1\nbad\n",
                           "request\tx\t1\t\t1\ninitial\t7\ta\tb\n", "request\t\\q\t1\t\t1\n"})
    EXPECT_FALSE(decodeAddressRequest(text)) << text;
  // Answers without the "chosen" line, with too few fields or an unknown line are refused.
  for (const char* text : {"recipient\t1\ta\tb\n", "chosen\nrecipient\t1\ta\n", "chosen\nx\n"})
    EXPECT_FALSE(decodeAddressAnswer(text)) << text;
}

class ProcessAddressDialogsTest : public ::testing::Test {
 protected:
  std::filesystem::path script(const std::string& body) {
    const std::filesystem::path p = dir_.path() / "book";
    // A shell script named "book" in the test's directory, made executable for its owner by the
    // chmod.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0700);
    return p;
  }
  testing::TempDir dir_;
};

TEST_F(ProcessAddressDialogsTest, TheProgramsAnswerIsTheChoice) {
  // It reads the whole request first, as the real one does, and answers from what it read.
  const auto program = script(
      "cat > \"$(dirname \"$0\")/request\"\n"
      "grep -q '^request.Address To:' \"$(dirname \"$0\")/request\" || exit 3\n"
      "printf 'chosen\\nrecipient\\t1\\tBob\\tbob@example.com\\n'\n");
  bool waitedOutside = false;
  // The second argument receives the wait for the program; the test's hook records that it was
  // called and then runs it.
  ProcessAddressDialogs dialogs(program, [&](const std::function<void()>& wait) {
    waitedOutside = true;
    wait();
  });
  const auto chosen = dialogs.chooseRecipients(sampleRequest());
  ASSERT_TRUE(chosen);
  // The answer's recipient class "1" comes back as kMapiTo.
  EXPECT_EQ(*chosen, (std::vector<MapiRecipDesc>{{0, kMapiTo, "Bob", "bob@example.com", ""}}));
  EXPECT_TRUE(waitedOutside);
}

TEST_F(ProcessAddressDialogsTest, ACancelAFailureOrNoProgramChoosesNobody) {
  AddressRequest big = sampleRequest();
  // 20000 book entries make the request larger than a pipe holds, so a child that stops reading
  // must not leave the caller stuck writing.
  big.book.assign(20000, {"Someone", "someone@example.com"});          // more than a pipe holds
  for (const char* body : {"cat > /dev/null; exit 1\n",                // cancelled
                           "exit 0\n",                                 // ended unread
                           "cat > /dev/null; printf 'nonsense\\n'\n",  // no answer
                           "kill -9 $$\n"})                            // died
    EXPECT_FALSE(ProcessAddressDialogs(script(body)).chooseRecipients(big)) << body;
  // A program path that does not exist also yields no choice.
  EXPECT_FALSE(ProcessAddressDialogs(dir_.path() / "missing").chooseRecipients(big));
}

}  // namespace
}  // namespace trv::mail

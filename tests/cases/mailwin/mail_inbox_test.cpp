/*
 * Tests the inbox helpers (loading the list, reading one message, extracting an attachment, the
 * extract dialog texts, building an outgoing message and the send result texts) against FakeMapi,
 * an in-memory SimpleMapi. FakeMapi keeps the enumeration order in ids and the message bodies in
 * messages, so a test can list ids that have no body or make chosen reads fail. Each test fills
 * the fake before calling the helper and then inspects both the result and the fake's counters.
 * The extract test works in a scratch folder under the test temp directory, writing files with
 * write and checking them with slurp.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cases/mailwin/inbox.h"

namespace trv::cases {
namespace {

namespace fs = std::filesystem;

// A mail system with a fixed inbox whose enumeration can go round (after the last message it
// names the first again) and whose reads can fail for chosen messages.
class FakeMapi final : public mail::SimpleMapi {
 public:
  // Enumeration order for MAPIFindNext; an id listed here without an entry in messages reads as
  // MapiFailure.
  std::vector<std::string> ids;
  // MAPIReadMail hands out a pointer into this map, so a read message stays valid as long as the
  // fake does.
  std::map<std::string, mail::MapiMessage> messages;
  // When set, the enumeration goes back to the first id after the last one, so loadInbox must stop
  // on its own when it sees an id again.
  bool wrapAround = false;
  // Returned by every MAPIFreeBuffer call; setting it to MapiFailure is how a test reaches
  // ExtractResult::FreeFailed.
  mail::MapiResult freeResult = mail::MapiSuccess;
  // Counts every MAPIReadMail call, including those that fail.
  int reads = 0;
  // Checked before messages, so an id listed here fails with its result even when it also has a
  // message.
  std::map<std::string, mail::MapiResult> readResults;  // listed ids that fail to read

  mail::MapiResult MAPILogon(std::uint32_t, std::string_view, std::string_view, std::uint32_t,
                             std::uint32_t, mail::MapiHandle&) override {
    return mail::MapiSuccess;
  }
  mail::MapiResult MAPILogoff(mail::MapiHandle, std::uint32_t, std::uint32_t,
                              std::uint32_t) override {
    return mail::MapiSuccess;
  }
  // Empty seed gives the first id; a known seed gives the next one; the last id gives the first
  // again only with wrapAround, else MapiNoMessages; an unknown seed gives MapiInvalidMessage.
  // With ids 1, 2, broken, 4 and wrapAround, seed "4" yields "1".
  mail::MapiResult MAPIFindNext(mail::MapiHandle, std::uint32_t, std::string_view,
                                std::string_view seed, std::uint32_t, std::uint32_t,
                                std::string& id) override {
    if (ids.empty()) return mail::MapiNoMessages;
    if (seed.empty()) {
      id = ids.front();
      return mail::MapiSuccess;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != seed) continue;
      if (i + 1 < ids.size()) {
        id = ids[i + 1];
        return mail::MapiSuccess;
      }
      if (wrapAround) {
        id = ids.front();
        return mail::MapiSuccess;
      }
      return mail::MapiNoMessages;
    }
    return mail::MapiInvalidMessage;
  }
  // The read is counted before any result is chosen, so failing reads show in reads too.
  mail::MapiResult MAPIReadMail(mail::MapiHandle, std::uint32_t, std::string_view id, std::uint32_t,
                                std::uint32_t, const mail::MapiMessage*& m) override {
    ++reads;
    if (auto r = readResults.find(std::string(id)); r != readResults.end()) return r->second;
    auto it = messages.find(std::string(id));
    if (it == messages.end()) return mail::MapiFailure;
    m = &it->second;
    return mail::MapiSuccess;
  }
  mail::MapiResult MAPIDeleteMail(mail::MapiHandle, std::uint32_t, std::string_view, std::uint32_t,
                                  std::uint32_t) override {
    return mail::MapiSuccess;
  }
  mail::MapiResult MAPISendMail(mail::MapiHandle, std::uint32_t, const mail::MapiMessage&,
                                std::uint32_t, std::uint32_t) override {
    return mail::MapiSuccess;
  }
  mail::MapiResult MAPIAddress(mail::MapiHandle, std::uint32_t, std::string_view, std::uint32_t,
                               std::string_view, const std::vector<mail::MapiRecipDesc>&,
                               std::uint32_t, std::uint32_t, std::uint32_t&,
                               const mail::MapiRecipList*&) override {
    return mail::MapiUserAbort;
  }
  // The pointer is ignored: messages own their storage, so nothing needs freeing.
  mail::MapiResult MAPIFreeBuffer(const void*) override { return freeResult; }
  std::string lastDetail() const override { return {}; }

  void add(const std::string& id, std::string subject, std::vector<mail::MapiFileDesc> files = {}) {
    ids.push_back(id);
    mail::MapiMessage m;
    m.subject = std::move(subject);
    m.originator = mail::MapiRecipDesc{0, mail::kMapiOrig, "Name", "a@b.example", ""};
    m.files = std::move(files);
    messages[id] = std::move(m);
  }
};

// Binary mode, so bytes such as NUL and CR LF come back exactly as written.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary, so the file is closed and complete by the end of the statement.
  std::ofstream(p, std::ios::binary) << bytes;
}

// The fake lists 1, 2, broken, 4 and then wraps to 1; the load stops there with four rows. The
// broken id has no message, so its read returns MapiFailure and its row keeps only the id.
TEST(MailInbox, LoadEndsWhenTheEnumerationGoesRoundAndKeepsUnreadableMessagesEmpty) {
  FakeMapi mapi;
  mapi.add("1", "one");
  mapi.add("2", "two", {{0, 0, mail::kNoPosition, "", "a.txt", ""}});
  // Pushed into ids only, with no entry in messages.
  mapi.ids.push_back("broken");  // listed, never readable
  mapi.add("4", "four");
  mapi.wrapAround = true;
  const auto inbox = loadInbox(mapi, 1);
  ASSERT_EQ(inbox.size(), 4u);
  EXPECT_EQ(inbox[0].subject, "one");
  EXPECT_EQ(inbox[0].from, "a@b.example");
  EXPECT_TRUE(inbox[1].attachments);
  EXPECT_EQ(inbox[2].messageId, "broken");
  EXPECT_EQ(inbox[2].from, "");
  EXPECT_EQ(inbox[2].subject, "");
  EXPECT_FALSE(inbox[2].attachments);
  EXPECT_EQ(inbox[3].messageId, "4");
  EXPECT_EQ(mapi.reads, 4);  // each message read once, the broken one too

  FakeMapi empty;
  EXPECT_TRUE(loadInbox(empty, 1).empty());
}

// Unlike MapiFailure for a missing message, these two results on message 2 end the whole load:
// only message 1 is kept and message 3 is never read, so reads stays at 2.
TEST(MailInbox, AReadFailingOtherwiseEndsTheLoad) {
  for (const mail::MapiResult stop : {mail::MapiInvalidMessage, mail::MapiInsufficientMemory}) {
    FakeMapi mapi;
    mapi.add("1", "one");
    mapi.add("2", "two");
    mapi.add("3", "three");
    mapi.readResults["2"] = stop;
    const auto inbox = loadInbox(mapi, 1);
    ASSERT_EQ(inbox.size(), 1u) << stop;
    EXPECT_EQ(inbox[0].subject, "one");
    EXPECT_EQ(mapi.reads, 2);
  }
}

// Values far longer than one line are kept whole; an id the fake does not know reads as
// MapiFailure, so readMessage gives nothing.
TEST(MailInbox, LongValuesAreShownInFull) {
  FakeMapi mapi;
  mapi.add("1", std::string(300, 's'));
  mapi.messages["1"].noteText = std::string(12000, 't');
  const auto m = readMessage(mapi, 1, "1", mail::kMapiPeek);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->subject.size(), 300u);
  EXPECT_EQ(m->text.size(), 12000u);
  EXPECT_FALSE(readMessage(mapi, 1, "none", mail::kMapiPeek));
}

TEST(MailInbox, ExtractReplacesTheTargetOnlyWhenComplete) {
  const fs::path dir = fs::path(::testing::TempDir()) / "mail_inbox_extract";
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  // The content holds a NUL and a CR LF, so a copy that is not byte for byte would show in the
  // comparison below.
  write(dir / "tmp" / "a.bin", std::string("x\0\r\ny", 5));
  write(dir / "tmp" / "b.bin", "b");
  FakeMapi mapi;
  mapi.add("1", "s",
           {{0, 0, mail::kNoPosition, (dir / "tmp" / "a.bin").string(), "a.bin", ""},
            {0, 0, mail::kNoPosition, (dir / "tmp" / "b.bin").string(), "b.bin", ""}});
  write(dir / "target", "old");
  write(dir / "target.part0", "the user's own");  // never overwritten by the copy
  // Attachment 0 is a.bin; after the save both temporary files of the read are gone, b.bin as
  // well.
  EXPECT_EQ(extractAttachment(mapi, 1, "1", 0, dir / "target"), ExtractResult::Saved);
  EXPECT_EQ(slurp(dir / "target.part0"), "the user's own");
  EXPECT_EQ(slurp(dir / "target"), std::string("x\0\r\ny", 5));
  EXPECT_FALSE(fs::exists(dir / "tmp" / "a.bin"));  // every temporary file is gone
  EXPECT_FALSE(fs::exists(dir / "tmp" / "b.bin"));
  EXPECT_FALSE(fs::exists(dir / "target.part1"));

  // The temporary file is missing now: the old file stays and the failure is told.
  write(dir / "target", "old");
  std::string detail;
  EXPECT_EQ(extractAttachment(mapi, 1, "1", 0, dir / "target", &detail),
            ExtractResult::WriteFailed);
  EXPECT_FALSE(detail.empty());
  EXPECT_EQ(slurp(dir / "target"), "old");
  // A target that cannot be replaced (a folder): told, and nothing is left beside it.
  write(dir / "tmp" / "a.bin", "new");
  fs::create_directories(dir / "folder" / "inside");
  EXPECT_EQ(extractAttachment(mapi, 1, "1", 0, dir / "folder"), ExtractResult::WriteFailed);
  EXPECT_TRUE(fs::exists(dir / "folder" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "folder.part0"));
  // An unknown id fails at the read; index 5 is past the message's two attachments.
  EXPECT_EQ(extractAttachment(mapi, 1, "none", 0, dir / "target"), ExtractResult::ReadFailed);
  EXPECT_EQ(extractAttachment(mapi, 1, "1", 5, dir / "target"), ExtractResult::NoSuchAttachment);

  // The folder may be one others write: a link planted at the target's name, dangling or not,
  // is refused and what it points at keeps its bytes.
  write(dir / "thesis", "my thesis");
  // Once with a link to an existing file and once with a dangling link; in both cases nothing is
  // written through the link and the dangling one creates no file.
  for (const fs::path& to : {dir / "thesis", dir / "made"}) {
    SCOPED_TRACE(to);
    write(dir / "tmp" / "a.bin", "new");
    fs::create_symlink(to, dir / "link");
    detail.clear();
    EXPECT_EQ(extractAttachment(mapi, 1, "1", 0, dir / "link", &detail),
              ExtractResult::WriteFailed);
    EXPECT_EQ(detail, (dir / "link").string() + " is a link, which is never written through");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    fs::remove(dir / "link");
  }
  EXPECT_EQ(slurp(dir / "thesis"), "my thesis");
  EXPECT_FALSE(fs::exists(dir / "made"));

  // Freeing the read fails only after the copy is done, so the result is FreeFailed while the
  // target already holds the new bytes.
  write(dir / "tmp" / "a.bin", "new");
  mapi.freeResult = mail::MapiFailure;
  EXPECT_EQ(extractAttachment(mapi, 1, "1", 0, dir / "target"), ExtractResult::FreeFailed);
  EXPECT_EQ(slurp(dir / "target"), "new");
  fs::remove_all(dir);
}

TEST(MailInbox, ExtractDialogTexts) {
  // The pattern takes everything after the first dot, in lower case; a name without a dot gets
  // only "*.*". The title drops trailing spaces from the name.
  EXPECT_EQ(extractFileTypes("Report.Final.PDF"), "Attachment | *.final.pdf | All Files | *.*");
  EXPECT_EQ(extractFileTypes("README"), "*.*");
  EXPECT_EQ(extractTitle("a.txt  "), "Extract a.txt Attachment to...");
}

// The note text gets five leading spaces in the message while the draft keeps its own text; the
// two files get positions 2 and 4 and keep only the last part of their paths as names. A typed
// address gives one To recipient and no flags.
TEST(MailInbox, OutgoingCarriesThePrefixAndTheDraftDoesNot) {
  InboxDraft d;
  d.toText = "bob@beta.example";
  d.subject = "Re";
  d.text = "Hello";
  d.attachPaths = {"/x/a.txt", "/y/b.pdf"};
  const InboxOutgoing out = buildInboxOutgoing(d);
  EXPECT_EQ(out.message.noteText, "     Hello");
  EXPECT_EQ(d.text, "Hello");
  ASSERT_EQ(out.message.files.size(), 2u);
  EXPECT_EQ(out.message.files[0].position, 2u);
  EXPECT_EQ(out.message.files[1].position, 4u);
  EXPECT_EQ(out.message.files[1].fileName, "b.pdf");
  ASSERT_EQ(out.message.recips.size(), 1u);
  EXPECT_EQ(out.message.recips[0].recipClass, mail::kMapiTo);
  EXPECT_EQ(out.flags, 0u);

  // One recipient picked as CC goes as To, keeping its address.
  InboxDraft picked;
  picked.subject = "S";
  picked.chosen = {{0, mail::kMapiCc, "Ann", "SMTP:ann@acme.example", "id"}};
  picked.toText = "Ann";
  const InboxOutgoing p = buildInboxOutgoing(picked);
  ASSERT_EQ(p.message.recips.size(), 1u);
  EXPECT_EQ(p.message.recips[0].recipClass, mail::kMapiTo);
  EXPECT_EQ(p.message.recips[0].address, "SMTP:ann@acme.example");

  // With no recipient at all the message goes with kMapiDialog.
  InboxDraft none;
  none.subject = "S";
  EXPECT_EQ(buildInboxOutgoing(none).flags, mail::kMapiDialog);
}

// Codes 0 and 1 give no text; 26 has no text of its own and is shown padded with zeros to eight
// digits.
TEST(MailInbox, SendResultTexts) {
  EXPECT_EQ(sendResultText(0), "");
  EXPECT_EQ(sendResultText(1), "");
  EXPECT_EQ(sendResultText(3), "MS-Mail : Unsuccesful logon, no mail sent.");
  EXPECT_EQ(sendResultText(21), "MS-Mail : Duplicate Recipients!?");
  EXPECT_EQ(sendResultText(26), "MS-Send Error - 00000026");
}

}  // namespace
}  // namespace trv::cases

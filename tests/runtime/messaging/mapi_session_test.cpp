/*
 * Drives the MAPI-style session from makeMapiSession through automation::Control. Its perform runs
 * an action, set assigns a property, and read evaluates a dotted expression, giving either a value
 * or a handle string that later expressions extend. The fixture's config folder holds the settings
 * and address book read at Logon, and the mail lives in Maildir folders under it. A
 * CapturingTransport records what is sent, and ScriptedMailDialogs answers the address-book
 * dialog. The tests follow a client's order: Logon, walk folders and messages, write attachments,
 * delete, compose and send.
 */
#include "runtime/messaging/mapi_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "runtime/automation/control.h"
#include "runtime/mail/capturing_transport.h"
#include "runtime/mail/mail_settings.h"
#include "runtime/mail/maildir.h"
#include "runtime/mail/scripted_mail_dialogs.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "tests/runtime/mail/mail_test_support.h"

namespace trv::messaging {
namespace {

namespace fs = std::filesystem;
using mail::testing::readText;
using mail::testing::TempDir;
using mail::testing::writeText;

// What read returns for any expression that fails, whether the object is unknown, gone or the call
// refused.
constexpr const char* kFailed = "GetPropertyFailed";

class MapiSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // maildir is relative, so the mail lives in config/Mail. The address book lists Bob twice so
    // that the name Bob is ambiguous when resolved.
    writeText(config.path() / mail::kMailSettingsFileName,
              "maildir = Mail\nfrom-name = Help Desk\nfrom-address = helpdesk@example.org\n");
    writeText(config.path() / mail::kDefaultAddressBookName,
              "Ann Client <ann@example.com>\nBob <bob@example.com>\nBob <bob2@example.com>\n");
  }

  // Logging on without ProfileName uses the settings file at the top of the config folder.
  void logon() { ASSERT_TRUE(control.perform("Logon(parentWindow=1)")); }

  // Each delivery takes the next second from deliveredAt, so messages list in the order they were
  // delivered. folder names a Maildir++ subfolder such as .Clients.Acme, or is empty for the
  // inbox, and Maildir::open makes the folder when it is missing.
  std::string deliver(const std::string& bytes, const char* folder = "") {
    std::string id;
    EXPECT_TRUE(mail::Maildir::open(config.path() / "Mail" / folder)
                    ->deliver(bytes, deliveredAt++, {}, &id)
                    .ok());
    return id;
  }

  // Names of the folders inside the folder that ref reads, in the server's order.
  std::vector<std::string> subfolderNames(const std::string& folder) {
    std::vector<std::string> names;
    const std::string subs = control.read(folder + ".Folders");
    // GetFirst and GetNext on the Folders object step through the subfolders until read returns
    // kFailed.
    for (std::string s = control.read(subs + ".GetFirst(\"\")"); s != kFailed;
         s = control.read(subs + ".GetNext(\"\")"))
      names.push_back(control.read(s + ".Name"));
    return names;
  }

  TempDir config;
  TempDir work;
  text::ManualClock clock{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  std::int64_t deliveredAt = 1020672000;
  std::shared_ptr<mail::CapturingTransport> transport =
      std::make_shared<mail::CapturingTransport>();
  mail::ScriptedMailDialogs dialogs;
  // The environment points at this fixture's clock, transport and dialogs, which are declared
  // above control and so exist before it is built.
  automation::Control control{
      makeMapiSession(MessagingEnvironment{config.path(), &clock, transport, &dialogs})};
};

TEST_F(MapiSessionTest, ProfileSelectsTheSettingsAndEachLogonEndsTheLastOnesObjects) {
  EXPECT_EQ(control.read("Inbox"), kFailed);  // not logged on
  // Reads fail before Logon. A missing profile with showDialog=0, and profile names that climb out
  // of the profiles folder, all fail.
  for (const char* bad : {"Logon(ProfileName=Missing,showDialog=0)", "Logon(ProfileName=..)",
                          "Logon(ProfileName=a/../..)"})
    EXPECT_FALSE(control.perform(bad)) << bad;

  writeText(config.path() / "profiles" / "Sup, port" / mail::kMailSettingsFileName,
            "maildir = Support\nfrom-address = support@example.org\n");
  // Commas inside the values, as in "Sup, port" and "a,b", do not end them. This profile's maildir
  // resolves against its own folder.
  ASSERT_TRUE(control.perform(
      "Logon(ProfileName=Sup, port,profilePassword=a,b,showDialog=0,parentWindow=7)"));
  EXPECT_FALSE(control.perform("Logon(parentWindow=7)"));  // already logged on
  // The Messages handle follows the folder live, so a delivery made after it was read shows up in
  // Count.
  const std::string messages = control.read("Inbox.Messages");
  EXPECT_EQ(control.read(messages + ".Count"), "0");
  ASSERT_TRUE(mail::Maildir::open(config.path() / "profiles" / "Sup, port" / "Support")
                  ->deliver(mail::testing::plainMessage("a@example.com", "Hi", "x"), 1)
                  .ok());
  EXPECT_EQ(control.read(messages + ".Count"), "1");

  EXPECT_TRUE(control.perform("Logoff"));
  // Logoff ends every handle of that logon, and a new Logon does not bring them back; fresh
  // expressions reach the new session's folders.
  EXPECT_EQ(control.read(messages + ".Count"), kFailed);
  logon();  // the workstation's own settings
  EXPECT_EQ(control.read(messages + ".Count"), kFailed);
  EXPECT_EQ(control.read("Inbox.Messages.Count"), "0");
  // Name is the from-name of the workstation settings.
  EXPECT_EQ(control.read("Name"), "Help Desk");
}

TEST_F(MapiSessionTest, FolderTreeFollowsTheMaildirPlusPlusFolders) {
  // Opening these creates .Clients.Acme and .Archive before Logon; .Clients gets no folder of its
  // own.
  ASSERT_TRUE(mail::Maildir::open(config.path() / "Mail" / ".Clients.Acme"));
  ASSERT_TRUE(mail::Maildir::open(config.path() / "Mail" / ".Archive"));
  logon();
  const std::string root = control.read("GetFolder(\"\")");
  EXPECT_EQ(control.read(root + ".ID"), "/");
  EXPECT_EQ(control.read(root + ".Name"), "");
  // Inbox, Outbox, Sent and Trash come first, though the test made none of the last three, then
  // the others. Clients appears as the parent of Clients.Acme.
  EXPECT_EQ(subfolderNames(root),
            (std::vector<std::string>{"Inbox", "Outbox", "Sent", "Trash", "Archive", "Clients"}));
  EXPECT_EQ(control.read(root + ".Folders.Count"), "6");

  // Clients holds only another folder: it is there, with no messages of its own.
  const std::string clients = control.read(root + ".Folders.Item(6)");
  EXPECT_EQ(control.read(clients + ".ID"), ".Clients");
  EXPECT_EQ(subfolderNames(clients), std::vector<std::string>{"Acme"});
  EXPECT_EQ(control.read(clients + ".Messages.Count"), "0");
  EXPECT_EQ(control.read(clients + ".Messages.GetFirst"), kFailed);

  deliver(mail::testing::plainMessage("a@example.com", "For Acme", "x"), ".Clients.Acme");
  const std::string acme = control.read("GetFolder(\".Clients.Acme\")");
  EXPECT_EQ(control.read(acme + ".Name"), "Acme");
  const std::string first = control.read(acme + ".Messages.GetFirst");
  EXPECT_EQ(control.read(first + ".Subject"), "For Acme");
  // A message ID is its folder ID, a "/" and the message's Maildir identifier.
  EXPECT_EQ(control.read(first + ".ID").rfind(".Clients.Acme/", 0), 0u);
  // INBOX names the top folder, while other folder IDs keep the leading dot of their Maildir++
  // name.
  EXPECT_EQ(control.read("GetFolder(INBOX).Name"), "Inbox");
  EXPECT_EQ(control.read("Outbox.ID"), ".Outbox");
  EXPECT_EQ(subfolderNames(control.read("Inbox")), std::vector<std::string>{});

  // Unknown names, names without the leading dot, and IDs with "..", an empty segment or a
  // trailing dot all fail.
  for (const char* bad : {"GetFolder(\"Nope\")", "GetFolder(\".Nope\")", "GetFolder(.Clients/..)",
                          "GetFolder(..Clients)", "GetFolder(.Clients.)"})
    EXPECT_EQ(control.read(bad), kFailed) << bad;
}

TEST_F(MapiSessionTest, WalkReadsMessagesAndWritesAttachmentsWhole) {
  deliver(mail::testing::kMixedMessage);
  deliver(mail::testing::plainMessage("Bob <bob@example.com>", "Second", "line 1\nline 2"));
  logon();
  // Property and method names are read without regard to case.
  const std::string messages = control.read("inbox.messages");
  const std::string first = control.read(messages + ".GetFirst");
  const std::string id = control.read(first + ".ID");
  EXPECT_EQ(id.rfind("INBOX/", 0), 0u);
  // Strings read through the control are in a single-byte charset, so ä arrives as \xE4, while an
  // attachment's Source keeps the UTF-8 name from the mail.
  EXPECT_EQ(control.read(first + ".subject"), "Drucker f\xE4llt aus");
  EXPECT_EQ(control.read(control.read(first + ".sender") + ".Address"), "juergen@example.com");
  EXPECT_EQ(control.read(first + ".Sender.Name"), "J\xFCrgen M\xFCller");
  // Text comes with CRLF line ends.
  EXPECT_EQ(control.read(first + ".Text"),
            "Der Drucker f\xE4llt aus.\r\nGr\xFC\xDF"
            "e");
  EXPECT_EQ(control.read(first + ".Attachments.Count"), "2");
  const std::string attachments = control.read(first + ".Attachments");
  EXPECT_EQ(control.read(attachments + ".Item(1).Source"), "Rechnung M\u00E4rz.pdf");
  EXPECT_EQ(control.read(attachments + ".Item(1).Name"), "Rechnung M\xE4rz.pdf");
  EXPECT_EQ(control.read(attachments + ".Item(2).Source"), "evil.txt");
  EXPECT_EQ(control.read(attachments + ".Item(3).Source"), kFailed);
  // Recipients counts the two To addresses and the one Cc, and Type 2 marks the Cc.
  EXPECT_EQ(control.read(first + ".Recipients.Count"), "3");
  EXPECT_EQ(control.read(first + ".Recipients.Item(3).Type"), "2");

  const std::string second = control.read(messages + ".GetNext");
  EXPECT_EQ(control.read(second + ".Subject"), "Second");
  EXPECT_EQ(control.read(second + ".Text"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(control.read(second + ".Attachments.Count"), "0");
  // Past the end GetNext keeps failing, and GetFirst starts over at the first message.
  EXPECT_EQ(control.read(messages + ".GetNext"), kFailed);
  EXPECT_EQ(control.read(messages + ".GetNext"), kFailed);
  EXPECT_EQ(control.read(control.read(messages + ".GetFirst") + ".ID"), id);
  EXPECT_EQ(control.read("GetMessage(" + id + ").Subject"), "Drucker f\xE4llt aus");
  EXPECT_EQ(control.read("GetMessage(INBOX/nope)"), kFailed);
  // substr(6) drops the "INBOX/" prefix, and an identifier without its folder is not found.
  EXPECT_EQ(control.read("GetMessage(" + id.substr(6) + ")"), kFailed);  // no folder

  // A folder with "," and ")" in its name, and a file already there: replaced whole.
  const fs::path folder = work.path() / "a,b)c";
  fs::create_directories(folder);
  writeText(folder / "r.pdf", "an older, longer file that is replaced");
  // The path holds "," and ")" yet reaches WriteToFile whole. The longer old file is replaced, not
  // overwritten in part, and nothing else is left in the folder.
  EXPECT_TRUE(
      control.perform(attachments + ".Item(1).WriteToFile(" + (folder / "r.pdf").string() + ")"));
  EXPECT_EQ(readText(folder / "r.pdf"), "%PDF-1.4\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // A folder that is a file: refused, and nothing is left behind.
  EXPECT_FALSE(control.perform(attachments + ".Item(2).WriteToFile(" +
                               (folder / "r.pdf" / "x.txt").string() + ")"));
  // The write into a path under a file failed, and r.pdf and the folder listing stay as they were.
  EXPECT_EQ(readText(folder / "r.pdf"), "%PDF-1.4\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // What the mail names never replaces a file, nor goes through a link planted under its name.
  writeText(folder / "evil.txt", "the user's own");
  fs::create_symlink(work.path() / "elsewhere.txt", folder / "link.txt");
  // WriteToNewFile refuses both an existing file and a symbolic link, so elsewhere.txt is never
  // created.
  for (const char* name : {"evil.txt", "link.txt"})
    EXPECT_FALSE(
        control.perform(attachments + ".Item(2).WriteToNewFile(" + (folder / name).string() + ")"))
        << name;
  EXPECT_EQ(readText(folder / "evil.txt"), "the user's own");
  EXPECT_FALSE(fs::exists(work.path() / "elsewhere.txt"));
  EXPECT_TRUE(control.perform(attachments + ".Item(2).WriteToNewFile(" +
                              (folder / "new.txt").string() + ")"));
  // Four entries: r.pdf, evil.txt, link.txt and new.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);

  // A set-user-ID program replaced: the attachment gets its read and write bits only.
  ASSERT_EQ(::chmod((folder / "r.pdf").c_str(), 06775), 0);
  EXPECT_TRUE(
      control.perform(attachments + ".Item(1).WriteToFile(" + (folder / "r.pdf").string() + ")"));
  struct stat st {};
  ASSERT_EQ(::stat((folder / "r.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(MapiSessionTest, DeleteMovesToTrashAndDeletingThereRemoves) {
  const std::string maildirId = deliver(mail::testing::plainMessage("a@example.com", "Old", "x"));
  logon();
  const std::string id = "INBOX/" + maildirId;
  // Delete reads as an empty string on success. In the inbox it moves the message to Trash, so the
  // old ID then fails.
  EXPECT_EQ(control.read("GetMessage(" + id + ").Delete"), "");
  EXPECT_EQ(control.read("GetMessage(" + id + ")"), kFailed);
  EXPECT_EQ(control.read("GetMessage(" + id + ").Delete"), kFailed);
  const std::string trashed = control.read("GetFolder(.Trash).Messages.GetFirst");
  // The message keeps its Maildir identifier under the .Trash folder.
  EXPECT_EQ(control.read(trashed + ".ID"), ".Trash/" + maildirId);
  EXPECT_EQ(control.read(trashed + ".Subject"), "Old");
  // Deleting in Trash removes the message for good, leaving the Trash Maildir empty.
  EXPECT_EQ(control.read(trashed + ".Delete"), "");
  EXPECT_EQ(control.read(trashed + ".Subject"), kFailed);
  EXPECT_TRUE(mail::Maildir::open(config.path() / "Mail" / ".Trash")->list().empty());
}

TEST_F(MapiSessionTest, SendResolvesRecipientsAndReadsAttachments) {
  logon();
  const fs::path file = work.path() / "report,1).txt";
  writeText(file, "report");
  // Messages.Add on the Outbox makes a new draft whose handle the rest of the test extends.
  const std::string m = control.read("outbox.messages.add");
  ASSERT_TRUE(control.set(m + ".Subject", "Case 12"));
  ASSERT_TRUE(control.set(m + ".Text", "Solved.\r\n"));
  const std::string ann = control.read(m + ".Recipients.Add");
  // Resolve matches the name against the address book without regard to case, and a bare address
  // resolves to itself.
  ASSERT_TRUE(control.set(ann + ".Name", "ann client"));
  ASSERT_TRUE(control.set(ann + ".Type", "1"));
  EXPECT_EQ(control.read(ann + ".Resolve(0)"), "");
  EXPECT_EQ(control.read(ann + ".Address"), "ann@example.com");
  const std::string cc = control.read(m + ".Recipients.Add");
  ASSERT_TRUE(control.set(cc + ".Name", "carl@example.com"));
  ASSERT_TRUE(control.set(cc + ".Type", "2"));
  EXPECT_EQ(control.read(cc + ".Resolve(0)"), "");
  // Type 4 is refused, where 1 and 2 were taken above for To and Cc.
  EXPECT_FALSE(control.set(cc + ".Type", "4"));
  // Nobody is not in the book and Bob matches two entries, so both fail to resolve and are
  // deleted, leaving two recipients.
  for (const char* unresolved : {"Nobody", "Bob"}) {  // unknown, and ambiguous
    const std::string r = control.read(m + ".Recipients.Add");
    ASSERT_TRUE(control.set(r + ".Name", unresolved));
    EXPECT_EQ(control.read(r + ".Resolve(0)"), kFailed) << unresolved;
    EXPECT_TRUE(control.perform(r + ".Delete"));
  }
  EXPECT_EQ(control.read(m + ".Recipients.Count"), "2");
  const std::string a = control.read(m + ".Attachments.Add");
  ASSERT_TRUE(control.set(a + ".Type", "1"));
  ASSERT_TRUE(control.set(a + ".Position", "-1"));
  ASSERT_TRUE(control.set(a + ".Name", "report,1).txt"));
  // ReadFromFile reads the file when set, and Source then reads back its path; the name with ","
  // and ")" passes whole.
  ASSERT_TRUE(control.set(a + ".ReadFromFile", file.string()));
  EXPECT_EQ(control.read(a + ".Source"), file.string());
  EXPECT_EQ(control.read(m + ".update"), "");
  // After send the draft is gone, the transport holds one message with the resolved addresses and
  // the attachment name, and a copy sits in Sent.
  EXPECT_EQ(control.read(m + ".send(1,0)"), "");
  EXPECT_EQ(control.read(m + ".Subject"), kFailed);  // sent: gone

  ASSERT_EQ(transport->count(), 1u);
  const mail::CapturedMail sent = transport->captured().front();
  EXPECT_EQ(sent.subject, "Case 12");
  EXPECT_EQ(sent.to, std::vector<std::string>{"ann@example.com"});
  EXPECT_EQ(sent.cc, std::vector<std::string>{"carl@example.com"});
  EXPECT_EQ(sent.attachmentNames, std::vector<std::string>{"report,1).txt"});
  EXPECT_EQ(control.read("GetFolder(.Sent).Messages.Count"), "1");
}

TEST_F(MapiSessionTest, MailQueuedInTheOutboxIsSent) {
  // No sendmail command and no transport given: mail waits in the outbox, which is a success.
  automation::Control queued{
      makeMapiSession(MessagingEnvironment{config.path(), &clock, nullptr, nullptr})};
  // No Resolve is called on the recipient before send, yet the message is queued.
  ASSERT_TRUE(queued.perform("Logon(parentWindow=1)"));
  const std::string m = queued.read("Outbox.Messages.Add");
  ASSERT_TRUE(queued.set(queued.read(m + ".Recipients.Add") + ".Name", "ann@example.com"));
  ASSERT_TRUE(queued.set(m + ".Subject", "Waits"));
  EXPECT_EQ(queued.read(m + ".send(1,0)"), "");
  EXPECT_EQ(queued.read("Outbox.Messages.Count"), "1");
  EXPECT_EQ(queued.read("Outbox.Messages.GetFirst.Subject"), "Waits");
  EXPECT_EQ(queued.read("AddressBook()"), kFailed);  // no address book to show
}

TEST_F(MapiSessionTest, SendFailsAndSendsNothingWhenTheMailCannotGo) {
  logon();
  // Each draft gets one recipient name that is not resolved before send.
  auto draft = [&](const char* to) {
    const std::string m = control.read("Outbox.Messages.Add");
    const std::string r = control.read(m + ".Recipients.Add");
    EXPECT_TRUE(control.set(r + ".Name", to));
    return m;
  };
  // A file that cannot be read is refused, and the message does not go without it.
  const std::string missing = draft("ann@example.com");
  const std::string a = control.read(missing + ".Attachments.Add");
  // Setting ReadFromFile fails at once for a file that cannot be read, and the draft that asked
  // for it then fails to send.
  EXPECT_FALSE(control.set(a + ".ReadFromFile", (work.path() / "none.txt").string()));
  EXPECT_EQ(control.read(missing + ".send(1,0)"), kFailed);
  // No recipient at all, or one nobody knows.
  EXPECT_EQ(control.read(control.read("Outbox.Messages.Add") + ".send(1,0)"), kFailed);
  EXPECT_EQ(control.read(draft("Nobody") + ".send(1,0)"), kFailed);
  // The transport refuses.
  transport->failEverySend("server down");
  const std::string refused = draft("ann@example.com");
  EXPECT_EQ(control.read(refused + ".send(1,0)"), kFailed);
  EXPECT_EQ(transport->count(), 0u);
  // Thrown away.
  EXPECT_EQ(control.read(refused + ".Delete"), "");
  EXPECT_EQ(control.read(refused + ".send(1,0)"), kFailed);
}

TEST_F(MapiSessionTest, AddressBookGivesTheChosenRecipients) {
  logon();
  // The scripted dialog answers with Ann as Cc and Bob as Bcc.
  dialogs.answerAddress(
      std::vector<mail::MapiRecipDesc>{{0, mail::kMapiCc, "Ann Client", "ann@example.com", ""},
                                       {0, mail::kMapiBcc, "Bob", "bob@example.com", ""}});
  // The quoted title keeps its comma, recipLists becomes the dialog's editFields, and the book
  // handed over is the address book's three lines, the duplicate Bob included.
  const std::string list =
      control.read("AddressBook(title=\"Pick, please\",recipLists=2,parentWindow=4)");
  ASSERT_NE(list, kFailed);
  ASSERT_EQ(dialogs.addressRequests.size(), 1u);
  EXPECT_EQ(dialogs.addressRequests[0].caption, "Pick, please");
  EXPECT_EQ(dialogs.addressRequests[0].editFields, 2u);
  EXPECT_EQ(dialogs.addressRequests[0].book.size(), 3u);
  EXPECT_EQ(control.read(list + ".Count"), "2");
  EXPECT_EQ(control.read(list + ".Item(1).Type"), "2");
  EXPECT_EQ(control.read(list + ".Item(1).name"), "Ann Client");
  EXPECT_EQ(control.read(list + ".Item(2).address"), "bob@example.com");
  // Item counts from 1 and fails past the last recipient.
  EXPECT_EQ(control.read(list + ".Item(3)"), kFailed);

  // The second call ends without recipients and fails; without recipLists it asks for 3 edit
  // fields.
  EXPECT_EQ(control.read("AddressBook(parentWindow=4)"), kFailed);  // cancelled
  EXPECT_EQ(dialogs.addressRequests.back().editFields, 3u);
}

}  // namespace
}  // namespace trv::messaging

namespace trv::messaging {
namespace {

TEST_F(MapiSessionTest, AMessageWithoutAHeaderIsReadAsItsText) {
  // Bytes without any header are read as text: no subject, an empty sender address, and the text
  // with CRLF line ends.
  deliver("Hello there\nthis is text\n");
  logon();
  const std::string first = control.read(control.read("inbox.messages") + ".GetFirst");
  EXPECT_EQ(control.read(first + ".Subject"), "");
  EXPECT_EQ(control.read(first + ".Text"), "Hello there\r\nthis is text\r\n");
  EXPECT_EQ(control.read(control.read(first + ".Sender") + ".Address"), "");
}

}  // namespace
}  // namespace trv::messaging

// The inbox over real-world messages that no one here wrote: the email test messages that
// Debian ships with Python's test suite. Every message must be listed and read, and subject,
// sender and attachment names are compared with what Python's own parser reads.

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cases/mailwin/inbox.h"
#include "runtime/mail/local_delivery.h"
#include "runtime/mail/local_mail_store.h"
#include "runtime/mail/mail_system.h"
#include "runtime/text/charset.h"
#include "runtime/text/clock.h"
#include "runtime/text/date_time.h"
#include "tests/runtime/mail/mail_test_support.h"

namespace trv::cases {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::string file, subject, from;
  std::vector<std::string> attachments;
};

std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// What python3 prints when the reference script is given `arguments`; nothing when it cannot
// run.
std::optional<std::string> runReference(const std::string& arguments) {
  const std::string command = std::string("python3 '") + TRV_MAIL_CORPUS_SCRIPT + "' " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  if (::pclose(pipe) != 0) return {};
  return output;
}

// The email test messages of the Python that runs the reference, whatever its version.
fs::path corpus() {
  std::optional<std::string> folder = runReference("--corpus");
  if (!folder) return {};
  while (!folder->empty() && (folder->back() == '\n' || folder->back() == '\r')) folder->pop_back();
  return *folder;
}

// Python's reading of every file, or nothing when python3 cannot run.
std::optional<std::vector<Reference>> pythonReading(const std::vector<fs::path>& files) {
  std::string arguments;
  for (const auto& f : files) arguments += " '" + f.string() + "'";
  const std::optional<std::string> output = runReference(arguments);
  if (!output) return {};
  std::vector<Reference> out;
  std::istringstream lines(*output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(unescape(std::string_view(line).substr(start, tab - start)));
    fields.push_back(unescape(std::string_view(line).substr(start)));
    if (fields.size() < 3) return {};
    out.push_back({fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}});
  }
  return out;
}

std::string words(std::string_view s) {
  std::istringstream in{std::string(s)};
  std::string w, out;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Messages whose attachments the reader lists otherwise than Python: msg_15 and msg_39 nest a
// multipart under its parent's own boundary, which the two parsers split differently; the reader
// keeps the parts (an image marked as an attachment, six patches) that Python's reading loses.
const std::set<std::string> kKnownDifferences = {"msg_15.txt", "msg_39.txt"};

// Names the reader gives parts that carry none: "attachment<N>", "<subject>.eml".
bool madeUpName(const std::string& name) {
  if (name.ends_with(".eml")) return true;
  if (!name.starts_with("attachment") || name.size() == 10) return false;
  return name.find_first_not_of("0123456789", 10) == std::string::npos;
}

TEST(MailCorpus, EveryMessageIsListedAndReadsAsPythonReadsIt) {
  std::vector<fs::path> files;
  const fs::path folder = corpus();
  if (!folder.empty() && fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with("msg_")) files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "Python's email test messages are not installed";
  std::sort(files.begin(), files.end());
  const auto reference = pythonReading(files);
  ASSERT_TRUE(reference) << "python3 could not read the messages";
  ASSERT_EQ(reference->size(), files.size());

  mail::testing::TempDir config, root;
  text::ManualClock clock{*text::dateNumber(2002, 5, 6), *text::timeNumber(10, 0)};
  auto store = mail::LocalMailStore::create(config.path(), root.path() / "Mail", "desk@x.test");
  ASSERT_TRUE(store);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ASSERT_TRUE(
        store->deliver(bytes.str(), mail::localEpochSeconds(clock) + static_cast<std::int64_t>(i))
            .ok());
  }
  mail::MailSystem system(store->environment(clock));
  mail::MapiHandle h = 0;
  ASSERT_EQ(system.MAPILogon(0, "", "", mail::kMapiNewSession, 0, h), mail::MapiSuccess);
  const auto inbox = loadInbox(system, h);
  ASSERT_EQ(inbox.size(), files.size());
  int subjects = 0, senders = 0, counts = 0, attachments = 0, all = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Reference& want = (*reference)[i];
    const auto m =
        readMessage(system, h, inbox[i].messageId, mail::kMapiPeek | mail::kMapiSuppressAttach);
    ASSERT_TRUE(m) << want.file;
    // The read that extract makes writes every attachment to a file of its own.
    const mail::MapiMessage* full = nullptr;
    ASSERT_EQ(system.MAPIReadMail(h, 0, inbox[i].messageId, 0, 0, full), mail::MapiSuccess)
        << want.file << ": " << system.lastDetail();
    for (const auto& f : full->files) EXPECT_TRUE(fs::is_regular_file(f.pathName)) << want.file;
    (void)system.MAPIFreeBuffer(full);

    std::vector<std::string> names;
    for (const auto& a : m->attachments) names.push_back(text::toUtf8(a.fileName));
    // A part without a name of its own is listed under one the reader makes up.
    bool sameNames = names.size() == want.attachments.size();
    for (std::size_t k = 0; sameNames && k < names.size(); ++k)
      sameNames =
          want.attachments[k].empty() ? madeUpName(names[k]) : names[k] == want.attachments[k];
    const bool subject = words(text::toUtf8(m->subject)) == want.subject;
    // "<>" is the null sender, which holds no address to show.
    const bool sender = text::toUtf8(m->from) == (want.from == "<>" ? "" : want.from);
    EXPECT_TRUE(subject) << want.file << ": [" << text::toUtf8(m->subject) << "] / ["
                         << want.subject << "]";
    EXPECT_TRUE(sender) << want.file << ": [" << text::toUtf8(m->from) << "] / [" << want.from
                        << "]";
    subjects += subject;
    senders += sender;
    counts += names.size() == want.attachments.size();
    attachments += sameNames;
    all += subject && sender && sameNames;
    if (!sameNames) {
      std::string got, expected;
      for (const auto& n : names) got += " [" + n + "]";
      for (const auto& n : want.attachments) expected += " [" + n + "]";
      std::cout << want.file << ": attachments" << got << " / Python" << expected << "\n";
      EXPECT_TRUE(kKnownDifferences.count(want.file))
          << want.file << ": attachments" << got << " / Python" << expected;
    }
  }
  std::cout << "MAILCORPUS " << files.size() << " messages: subject " << subjects << ", sender "
            << senders << ", attachment count " << counts << ", attachment names " << attachments
            << ", all three " << all << " agree with Python\n";
  (void)system.MAPILogoff(h, 0, 0, 0);
}

}  // namespace
}  // namespace trv::cases
